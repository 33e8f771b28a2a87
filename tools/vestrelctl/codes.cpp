// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "codes.h"

#include "cuer.h"
#include "inserter.h"

namespace vestrelctl {
namespace {

// Turns the numeric codes of the addon's replies and signals into phrases for people, with one
// function for each kind of code. The same number can need different words depending on where it
// came from, so callers must pick the function that fits the reply. Each function returns a string
// literal, never null, which the caller must not free; a number without a case gets unknownCode.
constexpr char unknownCode[] = "a code this vestrelctl does not know";
constexpr char noField[] = "no field has focus, or its client turned the "
                           "input method off";

} // namespace

const char *commitCodeMeaning(int32_t code) {
    switch (code) {
    case vestrel::commitDone:
        return "the whole text was committed at once";
    case vestrel::commitPaced:
        return "the first chunk was committed; a paced job delivers the rest";
    case vestrel::commitStaleFocus:
        return "the focus number is not the current one";
    case vestrel::commitNoFocus:
        return noField;
    case vestrel::commitBusy:
        return "a paced job is still running";
    default:
        return unknownCode;
    }
}

// Shares its constants with commitCodeMeaning() but speaks of a job already under way:
// commitStaleFocus there refuses a new commit, here it ends one partway. commitPaced is the one
// status that does not end a job, as awaitJob() relies on. commitBusy has no case here and so
// reads as unknown.
const char *jobStatusMeaning(int32_t status) {
    switch (status) {
    case vestrel::commitDone:
        return "done: the last chunk was committed";
    case vestrel::commitPaced:
        return "in progress";
    case vestrel::commitStaleFocus:
        return "ended early: the focus moved on to another field or kind";
    case vestrel::commitNoFocus:
        return "ended early: the field lost focus or turned the input method "
               "off";
    case vestrel::commitStopped:
        return "ended early: stopped by fcitx5 (addon unloaded or daemon "
               "ending)";
    default:
        return unknownCode;
    }
}

const char *undoCheckCodeMeaning(int32_t code) {
    switch (code) {
    case vestrel::undoOk:
        return "the last insertion can be taken back now";
    case vestrel::undoNoMatch:
        return "no insertion to take back under this focus number and field";
    case vestrel::undoNoFocus:
        return noField;
    case vestrel::undoBusy:
        return "a paced job is running";
    case vestrel::undoUnavailable:
        return "the insertion is no longer undoable: expired, not yet "
               "confirmed by the application, or no longer in place";
    default:
        return unknownCode;
    }
}

// Words just the two codes that mean something else once an undo was really asked for; the others,
// unknown ones included, get the text of the check. A new code shared by both belongs in
// undoCheckCodeMeaning().
const char *undoCodeMeaning(int32_t code) {
    switch (code) {
    case vestrel::undoOk:
        return "the insertion was taken back and the replacement put in its "
               "place";
    case vestrel::undoNoMatch:
        return "no insertion to take back under this focus number and field, "
               "or INSERTED is not the text that went in";
    default:
        return undoCheckCodeMeaning(code);
    }
}

const char *cueCodeMeaning(int32_t code) {
    switch (code) {
    case vestrel::cueShown:
        return "the cue is shown";
    case vestrel::cueNoField:
        return "no usable field: nothing has focus, the input method is off "
               "there, or its panel cannot be reached";
    case vestrel::cuePanelBusy:
        return "the panel is occupied by the input method or the application";
    default:
        return unknownCode;
    }
}

const char *keyCodeMeaning(int32_t code) {
    switch (code) {
    case vestrel::keySent:
        return "every chord was pressed and released in the field";
    case vestrel::keyModifiersLost:
        return "the field's route drops modifiers, so a chord with one would "
               "arrive as its bare key: nothing was sent";
    // The number is passed on unchanged, so these three must keep the same values as
    // commitStaleFocus, commitNoFocus and commitBusy; if one differed, the wrong phrase would be
    // shown.
    case vestrel::keyStaleFocus:
    case vestrel::keyNoFocus:
    case vestrel::keyBusy:
        return commitCodeMeaning(code);
    default:
        return unknownCode;
    }
}

} // namespace vestrelctl
