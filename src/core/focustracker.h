// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_FOCUSTRACKER_H
#define VESTREL_CORE_FOCUSTRACKER_H

#include <cstdint>
#include <functional>
#include <string>

namespace vestrel {

// Successor in 1..2147483647; after the last comes 1, and anything out of
// range also gives 1.
int32_t nextId(int32_t n);

// The first focus number from a raw 32-bit random value, in 1..2147483647.
int32_t firstNumber(uint32_t random);

// Numbers focus situations: the number moves on whenever the field a request
// would reach is no longer the one the number stood for.
class FocusTracker {
public:
    explicit FocusTracker(int32_t seed);

    void focusIn(const std::string &id, uint32_t newKinds, bool newDisabled);
    void focusOut(const std::string &id);
    void destroyed(const std::string &id);
    void kindsChanged(const std::string &id, uint32_t newKinds,
                      bool newDisabled);

    bool live() const { return focused && !disabled; }

    // Told of every change of the number or of the live state.
    std::function<void(int32_t number, bool live, uint32_t kinds)> onFocus;
    int32_t number;
    bool focused = false;
    bool disabled = false;
    std::string fieldId;
    uint32_t kinds = 0;

private:
    void bump();
    // Tells onFocus when the number or the live state differs from the
    // ones an event operation found on entry.
    void changed(int32_t oldNumber, bool oldLive);
    void updateKinds(uint32_t newKinds, bool newDisabled);
};

} // namespace vestrel

#endif // VESTREL_CORE_FOCUSTRACKER_H
