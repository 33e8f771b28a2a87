// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "focustracker.h"

namespace vestrel {

int32_t nextId(int32_t n) {
    // The upper bound keeps n + 1 from overflowing: 2147483646 gives 2147483647, which in turn
    // gives 1.
    return n >= 1 && n <= 2147483646 ? n + 1 : 1;
}

int32_t firstNumber(uint32_t random) {
    // The remainder is 0..2147483646, so the sum stays in range; 4294967295 leaves 1 and gives 2.
    return static_cast<int32_t>(random % 2147483647U) + 1;
}

FocusTracker::FocusTracker(int32_t seed) : number(seed > 0 ? seed : 1) {}

void FocusTracker::bump() {
    number = nextId(number);
}

void FocusTracker::changed(int32_t oldNumber, bool oldLive) {
    // Calling an empty std::function throws, so an unset onFocus is skipped.
    if ((number != oldNumber || live() != oldLive) && onFocus) {
        onFocus(number, live(), kinds);
    }
}

// Turning the input method off keeps the number (only live falls); turning
// it back on, or new kinds, make it another situation.
void FocusTracker::updateKinds(uint32_t newKinds, bool newDisabled) {
    // Compared before the old values are overwritten. Turning on together with new kinds still
    // moves the number by one step.
    if (newKinds != kinds || (disabled && !newDisabled)) {
        bump();
    }
    kinds = newKinds;
    disabled = newDisabled;
}

void FocusTracker::focusIn(const std::string &id, uint32_t newKinds,
                           bool newDisabled) {
    const int32_t oldNumber = number;
    const bool oldLive = live();
    // Focus returning to the same field after focusOut takes the else branch and gets a new
    // number.
    if (focused && id == fieldId) {
        updateKinds(newKinds, newDisabled);
    } else {
        fieldId = id;
        kinds = newKinds;
        disabled = newDisabled;
        focused = true;
        bump();
    }
    changed(oldNumber, oldLive);
}

void FocusTracker::focusOut(const std::string &id) {
    const int32_t oldNumber = number;
    const bool oldLive = live();
    if (id == fieldId && focused) {
        // The number and fieldId stay, so kindsChanged still acts on the unfocused field.
        focused = false;
    }
    changed(oldNumber, oldLive);
}

void FocusTracker::destroyed(const std::string &id) {
    const int32_t oldNumber = number;
    const bool oldLive = live();
    // fieldId is empty before the first focus and after a destroy; without this check an empty id
    // would match and move the number.
    if (!fieldId.empty() && id == fieldId) {
        fieldId.clear();
        kinds = 0;
        focused = false;
        disabled = false;
        bump();
    }
    changed(oldNumber, oldLive);
}

void FocusTracker::kindsChanged(const std::string &id, uint32_t newKinds,
                                bool newDisabled) {
    const int32_t oldNumber = number;
    const bool oldLive = live();
    if (!fieldId.empty() && id == fieldId) {
        updateKinds(newKinds, newDisabled);
    }
    changed(oldNumber, oldLive);
}

} // namespace vestrel
