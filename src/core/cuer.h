// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_CUER_H
#define VESTREL_CORE_CUER_H

#include "cueport.h"
#include "focustracker.h"

#include <cstdint>
#include <string>

namespace vestrel {

struct CueResult {
    bool invalid = false;
    std::string message;
    int32_t code = 0;
};

// Cue refusal codes and take-down reasons.
enum CueCode : int32_t {
    cueShown = 0,
    cueNoField = 3,
    cuePanelBusy = 4,
};
enum CueReason : int32_t {
    cueOffRequested = 1,
    cueTimedOut = 2,
    cueInsertion = 3,
    cueFocusLost = 4,
    cueOwnerChanged = 5,
    cueLoopEnding = 6,
    cueMovedField = 7,
    cuePanelTaken = 8,
};

// Shows a short hint in the focused field's input panel. It never writes
// over or clears panel text it did not put there itself.
class Cuer {
public:
    Cuer(FocusTracker *tracker, CuePort *port) : tracker(tracker), port(port) {}

    static std::string validate(const std::string &up, const std::string &pre,
                                const std::string &down);
    CueResult cue(const std::string &up, const std::string &pre,
                  const std::string &down);
    int32_t off();
    void drop(int32_t reason);
    void focusLost(const std::string &id);
    void destroyed(const std::string &id);
    void onTimer();
    void clearOurs(int32_t reason);
    void forget();

    FocusTracker *tracker;
    CuePort *port;
    bool active = false;
    std::string fieldId;
    std::string ourUp;
    std::string ourPre;
    std::string ourDown;
    int32_t lastRefusal = -1;

private:
    bool panelOccupied(const PanelState &panel) const;
    CueResult refuse(int32_t code);
};

} // namespace vestrel

#endif // VESTREL_CORE_CUER_H
