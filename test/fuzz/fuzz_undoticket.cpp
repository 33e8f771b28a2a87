// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// An undo ticket made by a real one-piece commit into any surrounding text,
// then surrounding-text updates that keep, shift, edit or replace it, or
// show the field from before the insertion again (a late report): the
// placement, the ticket's life and the final Undo against a reference that
// compares the code points themselves.
#include "check.h"
#include "fakeports.h"
#include "inserter.h"
#include "palette.h"
#include "reference.h"

#include <algorithm>

using namespace vestrel;

namespace {

testing::FieldText someField(FuzzedDataProvider &input) {
    testing::FieldText field;
    field.valid = input.ConsumeIntegralInRange<int>(0, 15) != 0;
    field.text = fuzz::someText(input, 60);
    const size_t length = reference::decode(field.text).size();
    field.cursor = fuzz::someOffset(input, length);
    field.anchor =
        input.ConsumeBool() ? field.cursor : fuzz::someOffset(input, length);
    return field;
}

// Mostly the inserted text in place after its prefix, with one edit;
// sometimes the field as it was before the insertion, or any text at all.
testing::FieldText someUpdate(FuzzedDataProvider &input,
                              const reference::Insertion &insertion,
                              const testing::FieldText &before) {
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
        return before;
    case 1:
        return someField(input);
    default:
        break;
    }
    std::u32string points =
        insertion.before + insertion.text + fuzz::somePoints(input, 8);
    uint32_t cursor = insertion.before.size() + insertion.text.size();
    uint32_t anchor = cursor;
    bool valid = true;
    const size_t at = input.ConsumeIntegralInRange<size_t>(0, points.size());
    switch (input.ConsumeIntegralInRange<int>(0, 6)) {
    case 1:
        cursor += input.ConsumeIntegralInRange<int>(-2, 2);
        anchor = cursor;
        break;
    case 2:
        anchor = fuzz::someOffset(input, points.size());
        break;
    case 3:
        if (at < points.size()) {
            points[at] = fuzz::somePoint(input);
        }
        break;
    case 4:
        points.insert(points.begin() + at, fuzz::somePoint(input));
        break;
    case 5:
        if (at < points.size()) {
            points.erase(at, 1);
        }
        break;
    case 6:
        valid = false;
        break;
    default:
        break;
    }
    return {valid, reference::encode(points), cursor, anchor};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    testing::FakePort port;
    port.undoApp = true;
    FocusTracker tracker(41);
    tracker.focusIn(port.field, 0, false);
    Inserter inserter(tracker, port);

    port.text = someField(input);
    const testing::FieldText before = port.text;
    const std::string inserted = fuzz::someText(input, 30);
    if (inserted.empty()) {
        return 0;
    }
    const int32_t number = tracker.number;
    FUZZ_CHECK(inserter.commit(number, inserted, 0, 0).code == commitDone);

    // What the ticket must stand for: the field's text before the lower end
    // of its selection, when that lies inside the text.
    reference::Insertion insertion;
    insertion.text = reference::decode(inserted);
    const std::u32string field = reference::decode(port.text.text);
    const uint64_t lower = std::min(port.text.cursor, port.text.anchor);
    if (port.text.valid && lower <= field.size()) {
        insertion.before = field.substr(0, lower);
    }
    const UndoTicket &ticket = inserter.ticket;
    FUZZ_CHECK(ticket.active && ticket.live && !ticket.confirmed);
    FUZZ_CHECK(ticket.start == insertion.before.size());
    FUZZ_CHECK(ticket.length == insertion.text.size());

    bool live = true;
    bool confirmed = false;
    int32_t updates = 0;
    bool undoable = false;
    for (int step = 0; step < 12 && input.remaining_bytes() > 0; ++step) {
        const testing::FieldText update = someUpdate(input, insertion, before);
        const int32_t place = reference::placement(
            insertion, update.valid, update.text, update.cursor, update.anchor);
        FUZZ_CHECK(placeOf(ticket, update) == place);

        inserter.surroundUpdated(port.field, update);
        // Until the text is seen in place, the field's own state from
        // before the insertion is an older report: it is waited out. A
        // field that had not reported was taken as empty.
        const bool older =
            !confirmed && update.valid &&
            (before.valid ? update.text == before.text &&
                                update.cursor == before.cursor &&
                                update.anchor == before.anchor
                          : update.text.empty() && update.cursor == 0 &&
                                update.anchor == 0);
        if (live) {
            ++updates;
            confirmed = confirmed || place == placeOk;
            live = place == placeOk || older;
            if (!live) {
                FUZZ_CHECK(ticket.reason == place);
                FUZZ_CHECK(ticket.firstMisplaced == updates);
            }
        }
        FUZZ_CHECK(ticket.live == live && ticket.confirmed == confirmed);
        FUZZ_CHECK(ticket.updates == updates);

        port.text = update;
        undoable = live && confirmed && place == placeOk;
        FUZZ_CHECK(inserter.undoCheck(number) ==
                   (undoable ? undoOk : undoUnavailable));
    }

    // Undo with the inserted text, or with another of the same length.
    std::u32string claimed = insertion.text;
    if (input.ConsumeBool() && !claimed.empty()) {
        claimed[input.ConsumeIntegralInRange<size_t>(0, claimed.size() - 1)] =
            fuzz::somePoint(input);
    }
    const std::string claimedBytes =
        claimed == insertion.text ? inserted : reference::encode(claimed);
    port.calls.clear();
    const UndoResult undo = inserter.undo(number, claimedBytes, "R");
    FUZZ_CHECK(!undo.invalid);
    const bool taken = undoable && claimed == insertion.text;
    FUZZ_CHECK(undo.code == (taken      ? undoOk
                             : undoable ? undoNoMatch
                                        : undoUnavailable));
    if (taken) {
        FUZZ_CHECK(port.calls ==
                   (testing::Calls{"delete f1 " +
                                       std::to_string(insertion.text.size()),
                                   "commit f1 R", "reportTicket"}));
        FUZZ_CHECK(!ticket.active);
    } else {
        FUZZ_CHECK(port.calls == testing::Calls{"reportTicket"});
    }
    return 0;
}
