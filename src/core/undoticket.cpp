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

} // namespace

int32_t placeOf(const UndoTicket &ticket, const Surround &surround) {
    if (!surround.valid) {
        return placeNoText;
    }
    if (surround.anchor != surround.cursor) {
        return placeSelection;
    }
    const auto decoded = decodeUtf8(surround.text);
    if (surround.cursor > decoded.size()) {
        return placeNoText;
    }
    if (surround.cursor != ticket.start + ticket.length) {
        return placeCursorMoved;
    }
    if (markOf(decoded, 0, ticket.start) != ticket.markBefore) {
        return placeBeforeChanged;
    }
    if (markOf(decoded, ticket.start, ticket.length) != ticket.markText) {
        return placeTextChanged;
    }
    return placeOk;
}

void Inserter::makeTicket(int32_t number, const std::u32string &decoded) {
    const Surround before = port.surround(tracker.fieldId);
    lastInsertion = nextId(lastInsertion);
    ticket.insertion = lastInsertion;
    ticket.active = true;
    ticket.live = true;
    ticket.number = number;
    ticket.fieldId = tracker.fieldId;
    ticket.madeAt = static_cast<int64_t>(port.now());

    std::u32string surrounding;
    if (before.valid) {
        surrounding = decodeUtf8(before.text);
        // An insertion replaces the selection, so it starts at its lower end.
        const uint64_t lower = std::min(before.cursor, before.anchor);
        if (lower <= surrounding.size()) {
            ticket.start = lower;
        } else {
            surrounding.clear();
        }
    }
    ticket.markBefore = markOf(surrounding, 0, ticket.start);
    ticket.markText = markOf(decoded, 0, decoded.size());
    ticket.length = decoded.size();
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
    const int32_t place = placeOf(ticket, surround);
    if (place == placeOk) {
        ticket.confirmed = true;
    } else {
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
        placeOf(ticket, port.surround(ticket.fieldId)) == placeOk) {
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
