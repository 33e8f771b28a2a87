// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "inserter.h"
#include "requestlimits.h"
#include "textrules.h"
#include "utf8.h"

#include <algorithm>

namespace vestrel {

namespace {

constexpr int64_t maxTicketAgeUs = 60000000;

bool startsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

// The field's bytes before the insertion point, as the ticket keeps them.
std::string_view placedBefore(const UndoTicket &ticket) {
    return std::string_view(ticket.placed).substr(0, ticket.startByte);
}

// Whether an update shows the field just as it stood when the ticket was
// made.
bool showsFieldBefore(const UndoTicket &ticket, const Surround &surround) {
    if (!ticket.beforeValid) {
        // A field that had not reported yet was taken as empty, so its
        // first report of an empty field was sent before the insertion
        // reached it.
        return surround.valid && surround.text.empty() &&
               surround.cursor == 0 && surround.anchor == 0;
    }
    return surround.valid && surround.cursor == ticket.beforeCursor &&
           surround.anchor == ticket.beforeAnchor &&
           surround.text.size() ==
               ticket.startByte + ticket.beforeRest.size() &&
           startsWith(surround.text, placedBefore(ticket)) &&
           surround.text.substr(ticket.startByte) == ticket.beforeRest;
}

} // namespace

bool bytesInPlace(const UndoTicket &ticket, const Surround &surround) {
    // The same bytes up to the cursor read as the same code points, so
    // both marks hold.
    return ticket.placedReads && surround.valid &&
           surround.anchor == surround.cursor &&
           surround.cursor == ticket.start + ticket.length &&
           startsWith(surround.text, ticket.placed);
}

uint64_t markBeforeOf(const UndoTicket &ticket) {
    if (!ticket.markPending) {
        return ticket.markBefore;
    }
    // Alone, as they stood at the end of the field's text before.
    Utf8Reader before(placedBefore(ticket));
    return markOfUtf8(before, ticket.start);
}

namespace {

// Where the ticket's text stands when the bytes up to the cursor are not
// those kept: read by code points and marks.
int32_t placeByMarks(const UndoTicket &ticket, const Surround &surround) {
    if (!surround.valid) {
        return placeNoText;
    }
    if (surround.anchor != surround.cursor) {
        return placeSelection;
    }
    const uint64_t end = ticket.start + ticket.length;
    Utf8Reader counter(surround.text, 0, surround.wellFormed);
    if (counter.skip(surround.cursor) != surround.cursor) {
        return placeNoText;
    }
    if (surround.cursor != end) {
        return placeCursorMoved;
    }
    Utf8Reader reader(surround.text);
    if (markOfUtf8(reader, ticket.start) != markBeforeOf(ticket)) {
        return placeBeforeChanged;
    }
    if (markOfUtf8(reader, ticket.length) != ticket.markText) {
        return placeTextChanged;
    }
    return placeOk;
}

// How many of the kept bytes a field that showed the text in place and no
// longer does still starts with: all of them where only the cursor moved
// on (a later insertion), those before the insertion point where only the
// insertion changed, else none. Read here, on the update, so that the next
// Commit takes them on without reading them; a ticket not yet seen in
// place is most often looking at a report from before its insertion,
// where the bytes would rarely hold.
size_t keptAtStart(const UndoTicket &ticket, const Surround &surround) {
    if (!ticket.confirmed || !surround.valid || !ticket.placedReads) {
        return 0;
    }
    if (startsWith(surround.text, ticket.placed)) {
        return ticket.placed.size();
    }
    return startsWith(surround.text, placedBefore(ticket)) ? ticket.startByte
                                                           : 0;
}

} // namespace

int32_t placeOf(const UndoTicket &ticket, const Surround &surround) {
    return bytesInPlace(ticket, surround) ? placeOk
                                          : placeByMarks(ticket, surround);
}

void Inserter::makeTicket(int32_t number, const std::string &request,
                          uint64_t length, UndoTicket &previous) {
    const Surround before = port.surround(tracker.fieldId);
    lastInsertion = nextId(lastInsertion);
    ticket.insertion = lastInsertion;
    ticket.active = true;
    ticket.live = true;
    ticket.number = number;
    ticket.fieldId = tracker.fieldId;
    ticket.madeAt = static_cast<int64_t>(port.now());
    ticket.beforeValid = before.valid;
    ticket.beforeCursor = before.cursor;
    ticket.beforeAnchor = before.anchor;

    // An insertion replaces the selection, so it starts at its lower end.
    const uint64_t lower =
        before.valid ? std::min(before.cursor, before.anchor) : 0;
    // The last ticket's buffers serve again, their memory already in use.
    std::string placed = std::move(previous.placed);
    std::string rest = std::move(previous.beforeRest);
    // Where the field still starts with what the last ticket kept of it
    // before its insertion (a field that has not reported since), or with
    // that and its inserted text (one that has), those bytes are not read
    // again; nor compared again where the last ticket already found them
    // in the same text.
    uint64_t knownPoints = 0;
    size_t knownBytes = 0;
    const std::string_view kept = placed;
    const size_t seen =
        sameText(previous.sight, before) ? previous.sightBytes : 0;
    if (before.valid && previous.placedReads &&
        previous.fieldId == ticket.fieldId && previous.start <= lower &&
        (seen >= previous.startByte ||
         startsWith(before.text, kept.substr(0, previous.startByte)))) {
        knownPoints = previous.start;
        knownBytes = previous.startByte;
        if (previous.start + previous.length <= lower &&
            (seen == kept.size() || startsWith(before.text.substr(knownBytes),
                                               kept.substr(knownBytes)))) {
            knownPoints += previous.length;
            knownBytes = placed.size();
        }
    }
    placed.resize(knownBytes);
    Utf8Reader counter(before.text, knownBytes, before.wellFormed);
    bool cutBefore = false;
    if (before.valid &&
        counter.skip(lower - knownPoints) == lower - knownPoints) {
        ticket.start = lower;
        placed.append(
            before.text.substr(knownBytes, counter.offset() - knownBytes));
        cutBefore = counter.cutShort();
    } else {
        ticket.start = 0;
        placed.clear();
    }
    ticket.startByte = placed.size();
    placed += request;
    ticket.placed = std::move(placed);
    ticket.markPending = true;
    Utf8Reader inserted(request);
    ticket.markText = markOfUtf8(inserted, length);
    ticket.length = length;
    // A sequence cut short at either end would read differently once the
    // two stand side by side.
    ticket.placedReads = !cutBefore && !inserted.cutShort();
    rest.assign(before.text.substr(ticket.startByte));
    ticket.beforeRest = std::move(rest);
    // The bytes before the insertion point were just taken from this text.
    ticket.sight = sightOf(before);
    ticket.sightBytes = ticket.startByte;
}

int32_t Inserter::placeTicket(const Surround &surround) {
    const bool same = sameText(ticket.sight, surround);
    if (same && ticket.sightPlace != placeUnknown) {
        return ticket.sightPlace;
    }
    const bool bytes = bytesInPlace(ticket, surround);
    // Read once, for the first check that compares marks and every later
    // one; a check that fails before the marks reads none.
    const bool marksDecide = surround.valid &&
                             surround.anchor == surround.cursor &&
                             surround.cursor == ticket.start + ticket.length;
    if (ticket.markPending && marksDecide && !bytes) {
        ticket.markBefore = markBeforeOf(ticket);
        ticket.markPending = false;
    }
    const int32_t place = bytes ? placeOk : placeByMarks(ticket, surround);
    ticket.sightBytes = bytes  ? ticket.placed.size()
                        : same ? ticket.sightBytes
                               : keptAtStart(ticket, surround);
    ticket.sight = sightOf(surround);
    ticket.sightPlace = place;
    return place;
}

bool Inserter::ticketField(const std::string &fieldId) const {
    return ticket.active && fieldId == ticket.fieldId;
}

void Inserter::surroundUpdated(const std::string &fieldId,
                               const Surround &surround) {
    if (!ticketField(fieldId)) {
        return;
    }
    if (ticket.keyAt != 0) {
        TicketReport latency;
        latency.kind = ticketEventLatency;
        latency.number = ticket.number;
        latency.insertion = ticket.insertion;
        latency.latencyUs = static_cast<int64_t>(port.now()) - ticket.keyAt;
        port.reportTicket(latency);
        ticket.keyAt = 0;
    }
    if (!ticket.live) {
        return;
    }
    ++ticket.updates;
    const int32_t place = placeTicket(surround);
    if (place == placeOk) {
        ticket.confirmed = true;
    } else if (ticket.confirmed || !showsFieldBefore(ticket, surround)) {
        // The field's state from before the insertion, shown again before
        // the text was ever seen in place, was sent before the insertion
        // reached it (a report of the last chunk of a paced job, say): the
        // next update tells. Once confirmed, an update is newer than the
        // one that showed the text, so there it means the text is gone.
        killTicket(ticket.updates, place);
    }
}

void Inserter::keyEvent(const std::string &fieldId, bool isRelease,
                        bool isModifier) {
    if (!ticketField(fieldId) || isRelease || isModifier) {
        return;
    }
    if (ticket.keyAt == 0) {
        ticket.keyAt = static_cast<int64_t>(port.now());
    }
    killTicket(0, expiredByKey);
}

void Inserter::focusLost(const std::string &fieldId) {
    if (ticketField(fieldId)) {
        killTicket(0, expiredByFocus);
    }
}

void Inserter::resetEvent(const std::string &fieldId) {
    if (ticketField(fieldId)) {
        killTicket(0, expiredByReset);
    }
}

void Inserter::killTicket(int32_t firstMisplaced, int32_t reason) {
    if (!ticket.live) {
        return;
    }
    ticket.firstMisplaced = firstMisplaced;
    ticket.reason = reason;
    ticket.live = false;
    TicketReport expiry;
    expiry.kind = ticketEventExpiry;
    expiry.number = ticket.number;
    expiry.insertion = ticket.insertion;
    expiry.updates = ticket.updates;
    expiry.firstMisplaced = firstMisplaced;
    expiry.reason = reason;
    port.reportTicket(expiry);
}

int32_t Inserter::ticketCode(int32_t number) {
    if (!ticket.active || number != ticket.number || number != tracker.number ||
        tracker.fieldId != ticket.fieldId) {
        return undoNoMatch;
    }
    if (!tracker.live() || !port.hasFocus(ticket.fieldId)) {
        return undoNoFocus;
    }
    if (!ticket.live) {
        return undoUnavailable;
    }
    if (static_cast<int64_t>(port.now()) - ticket.madeAt > maxTicketAgeUs) {
        killTicket(0, expiredByAge);
    }
    if (ticket.live && ticket.confirmed &&
        placeTicket(port.surround(ticket.fieldId)) == placeOk) {
        return undoOk;
    }
    return undoUnavailable;
}

int32_t Inserter::undoCheck(int32_t number) {
    return running ? undoBusy : ticketCode(number);
}

UndoResult Inserter::undo(int32_t number, const std::string &inserted,
                          const std::string &replacement) {
    UndoResult result;
    TicketReport outcome;
    outcome.kind = ticketEventUndo;
    outcome.number = number;
    outcome.insertion = ticket.insertion;
    outcome.updates = ticket.updates;

    if (inserted.empty() || replacement.empty()) {
        result.message = emptyTextMessage;
    } else if (inserted.size() > maxTextBytes ||
               replacement.size() > maxTextBytes) {
        result.message = largeTextMessage;
    }
    if (!result.message.empty()) {
        result.invalid = true;
        outcome.code = undoInvalidArgs;
        port.reportTicket(outcome);
        return result;
    }

    int32_t code = undoCheck(number);
    if (code == undoOk) {
        const auto decoded = decodeUtf8(inserted);
        if (decoded.size() != ticket.length ||
            markOf(decoded, 0, ticket.length) != ticket.markText) {
            code = undoNoMatch;
        }
    }
    if (code == undoOk) {
        const std::string field = ticket.fieldId;
        port.deleteBefore(field, static_cast<uint32_t>(ticket.length));
        port.commitText(field, replacement);
        ticket = UndoTicket();
    }
    outcome.code = code;
    port.reportTicket(outcome);
    result.code = code;
    return result;
}

} // namespace vestrel
