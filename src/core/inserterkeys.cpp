// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "inserter.h"
#include "kinds.h"
#include "requestlimits.h"

#include <algorithm>

namespace vestrel {

namespace {

// Sends a request's chords to the focused field and remembers which field got them. The request is
// judged first, then a running job, the focus number, live focus and lost modifiers, and the first
// obstacle met sets the code. Only when there is none are the chords forwarded, and each outcome
// is reported once. The remembered field lets showsKeys() answer later, until commit() accepts a
// text and clears it.
std::string refusalOf(const ChordList &request) {
    if (!request.refusal.empty()) {
        return request.refusal;
    }
    if (request.chords.empty()) {
        return noChordsMessage;
    }
    if (request.chords.size() > maxChords) {
        return manyChordsMessage;
    }
    return {};
}

bool anyModifier(const std::vector<Chord> &chords) {
    return std::any_of(chords.begin(), chords.end(),
                       [](const Chord &chord) { return chord.states != 0; });
}

} // namespace

KeyResult Inserter::keys(int32_t number, const ChordList &request) {
    KeyReport summary;
    summary.number = number;
    KeyResult result;

    result.message = refusalOf(request);
    if (!result.message.empty()) {
        result.invalid = true;
        summary.invalidArgs = true;
        port.reportKeys(summary);
        return result;
    }
    const auto &chords = request.chords;
    // Fits easily: refusalOf() has already held the list to maxChords.
    summary.chords = static_cast<int32_t>(chords.size());
    summary.secret = secretField(tracker.kinds);
    if (running) {
        // Keys between a job's chunks would land inside its text.
        result.code = keyBusy;
    } else if (number != tracker.number) {
        result.code = keyStaleFocus;
    } else if (!tracker.live() || !port.hasFocus(tracker.fieldId)) {
        result.code = keyNoFocus;
    } else if (anyModifier(chords) && !port.carriesModifiers(tracker.fieldId)) {
        // One chord with a modifier refuses the whole list, so plain chords beside it are not sent
        // either.
        result.code = keyModifiersLost;
    } else {
        // A forwarded key never comes back as a key event: it changes the
        // field all the same.
        keyEvent(tracker.fieldId, false, false);
        port.forwardKeys(tracker.fieldId, chords);
        keysField = tracker.fieldId;
        result.sent = summary.chords;
    }
    summary.code = result.code;
    port.reportKeys(summary);
    return result;
}

// The empty check matters because a cleared `keysField` would otherwise equal an empty `fieldId`.
bool Inserter::showsKeys(const std::string &fieldId) const {
    return !keysField.empty() && fieldId == keysField &&
           fieldId == tracker.fieldId && tracker.live();
}

} // namespace vestrel
