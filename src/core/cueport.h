// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_CUEPORT_H
#define VESTREL_CORE_CUEPORT_H

#include <cstdint>
#include <string>

namespace vestrel {

// What a field's input panel shows, as plain texts.
struct PanelState {
    bool found = false;
    std::string auxUp;
    std::string preedit;
    std::string auxDown;
    bool clientPreedit = false;
    int32_t candidates = 0;
};

// Which panel slots to overwrite; a selected slot with an empty text is
// cleared, an unselected one is left alone.
struct PanelWrite {
    bool setUp = false;
    bool setPre = false;
    bool setDown = false;
    std::string up;
    std::string pre;
    std::string down;
};

// Kinds of CueReport: a cue shown, refused with a code, or taken down for a
// reason.
enum CueEvent : int32_t {
    cueEventShown = 0,
    cueEventRefused = 1,
    cueEventTakenDown = 2,
};

// One cue event for the log.
struct CueReport {
    int32_t kind = cueEventShown;
    int32_t code = 0;
    int32_t reason = 0;
};

// The cuer's only way to the host. The host reaches the last focused field
// and the field whose panel it wrote last.
class CuePort {
public:
    virtual ~CuePort() = default;
    // Microseconds of the monotonic clock.
    virtual uint64_t now() = 0;
    virtual PanelState panelState(const std::string &fieldId) = 0;
    virtual void showPanel(const std::string &fieldId,
                           const PanelWrite &write) = 0;
    // One call of Cuer::onTimer at the absolute deadline.
    virtual void armCue(uint64_t deadline) = 0;
    virtual void disarmCue() = 0;
    virtual void reportCue(const CueReport &report) = 0;
};

} // namespace vestrel

#endif // VESTREL_CORE_CUEPORT_H
