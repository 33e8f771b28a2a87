// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_INSERTER_H
#define VESTREL_CORE_INSERTER_H

#include "focustracker.h"
#include "port.h"
#include "sight.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vestrel {

// Undo ticket placement codes, which are also its expiry reasons 1 to 5,
// and the other expiry reasons.
enum TicketReason : int32_t {
    // Not read yet.
    placeUnknown = -1,
    placeOk = 0,
    placeNoText = 1,
    placeSelection = 2,
    placeCursorMoved = 3,
    placeBeforeChanged = 4,
    placeTextChanged = 5,
    expiredByKey = 6,
    expiredByFocus = 7,
    expiredByAge = 8,
    expiredByReset = 9,
};

// What is kept of the last one-piece insertion, so that it can be checked
// and taken back. Two marks and a length stand in for the text itself.
struct UndoTicket {
    bool active = false;
    bool live = false;
    bool confirmed = false;
    int32_t insertion = 0;
    int32_t number = 0;
    std::string fieldId;
    uint64_t start = 0;
    uint64_t markBefore = 0;
    uint64_t markText = 0;
    uint64_t length = 0;
    int64_t madeAt = 0;
    int32_t updates = 0;
    int32_t firstMisplaced = 0;
    int32_t reason = 0;
    int64_t keyAt = 0;
    // The field's bytes from its start to the insertion point, then the
    // inserted bytes: what the field shows up to the cursor while the text
    // is in place.
    std::string placed;
    // Where the inserted text starts in `placed`.
    uint64_t startByte = 0;
    // Whether a field that shows `placed` up to the cursor has the text in
    // place: not when a sequence cut short at the end of either part would
    // read differently with the two side by side.
    bool placedReads = false;
    // Whether markBefore is still to be read from `placed`, which a check
    // does only where the bytes do not decide.
    bool markPending = false;
    // The field as it stood when the ticket was made: valid or not, its
    // cursor and anchor, and its bytes from the insertion point on.
    bool beforeValid = false;
    uint32_t beforeCursor = 0;
    uint32_t beforeAnchor = 0;
    std::string beforeRest;
    // The field as last read for the ticket, and what was learnt there: its
    // placement (placeUnknown before the first check) and how many bytes of
    // `placed` its text starts with, so that the same text is not compared
    // again.
    Sight sight;
    int32_t sightPlace = placeUnknown;
    size_t sightBytes = 0;
};

struct CommitResult {
    bool invalid = false;
    std::string message;
    int32_t code = 0;
    int32_t job = 0;
    int32_t delivered = 0;
};

struct UndoResult {
    bool invalid = false;
    std::string message;
    int32_t code = 0;
};

// The chords of a Key request as the host read them, or why it could not.
struct ChordList {
    std::vector<Chord> chords;
    std::string refusal;
};

struct KeyResult {
    bool invalid = false;
    std::string message;
    int32_t code = 0;
    int32_t sent = 0;
};

// Key outcome codes: those of Commit, and one of their own.
enum KeyCode : int32_t {
    keySent = 0,
    keyStaleFocus = 2,
    keyNoFocus = 3,
    keyBusy = 4,
    // The field's route drops modifiers: a chord with one would arrive as
    // its bare key.
    keyModifiersLost = 7,
};

// Commit outcome and paced-job status codes.
enum CommitCode : int32_t {
    commitDone = 0,
    commitPaced = 1,
    commitStaleFocus = 2,
    commitNoFocus = 3,
    commitBusy = 4,
    commitStopped = 5,
};

// Result codes of UndoCheck and Undo; an Undo refused for its arguments has
// no code, and its report carries undoInvalidArgs.
enum UndoCode : int32_t {
    undoInvalidArgs = -1,
    undoOk = 0,
    undoNoMatch = 2,
    undoNoFocus = 3,
    undoBusy = 4,
    undoUnavailable = 6,
};

// Where the ticket's text stands in a field's surrounding text.
int32_t placeOf(const UndoTicket &ticket, const Surround &surround);

// The ticket's mark of the code points before the insertion.
uint64_t markBeforeOf(const UndoTicket &ticket);

// Whether a field's bytes up to the cursor are those the ticket kept, so
// that its text is in place without a mark read.
bool bytesInPlace(const UndoTicket &ticket, const Surround &surround);

// Puts texts into the focused field at once or paced in chunks, and keeps
// the undo ticket of the last one-piece insertion.
class Inserter {
public:
    Inserter(FocusTracker &tracker, Port &port)
        : tracker(tracker), port(port) {}
    Inserter(const Inserter &) = delete;
    Inserter &operator=(const Inserter &) = delete;

    static std::string validate(const std::string &text, int32_t chunk,
                                int32_t pause);
    CommitResult commit(int32_t number, const std::string &text, int32_t chunk,
                        int32_t pause);

    // Sends the chords to the focused field, as Commit sends a text.
    KeyResult keys(int32_t number, const ChordList &request);

    void onTimer();
    void finish(int32_t status);
    void stop();

    void surroundUpdated(const std::string &fieldId, const Surround &surround);
    void keyEvent(const std::string &fieldId, bool isRelease, bool isModifier);
    void focusLost(const std::string &fieldId);
    void resetEvent(const std::string &fieldId);
    // Whether a report of the client of `fieldId` (its cursor moved, its
    // input reset) can show that it has handled forwarded keys: keys went
    // to that field last, no text after them, and it is still the live
    // field.
    bool showsKeys(const std::string &fieldId) const;
    void killTicket(int32_t firstMisplaced, int32_t reason);
    int32_t ticketCode(int32_t number);
    int32_t undoCheck(int32_t number);
    UndoResult undo(int32_t number, const std::string &inserted,
                    const std::string &replacement);
    // Makes the ticket a one-piece Commit left for later when
    // `defersTickets`; the host calls it once the Commit is answered,
    // before anything can change a field.
    void makeDeferredTicket();
    bool hasDeferredTicket() const { return deferred.due; }

    // Whether a one-piece Commit leaves its ticket to makeDeferredTicket(),
    // so that its caller need not wait for the copy of the field's text.
    bool defersTickets = false;

    FocusTracker &tracker;
    Port &port;
    int32_t lastJob = 0;
    bool running = false;
    int32_t job = 0;
    int32_t jobNumber = 0;
    std::u32string text;
    std::vector<uint64_t> ends;
    uint64_t next = 0;
    int32_t pauseMs = 0;
    int64_t due = 0;
    CommitReport report;
    UndoTicket ticket;
    int32_t lastInsertion = 0;
    // The field the last chords went to, until a text goes in.
    std::string keysField;

private:
    // What a deferred ticket is made of.
    struct DeferredTicket {
        bool due = false;
        int32_t number = 0;
        std::string request;
        uint64_t length = 0;
        UndoTicket previous;
    };
    DeferredTicket deferred;

    void commitOnePiece(int32_t number, const std::string &field,
                        const std::string &request, bool secret,
                        CommitReport &summary);
    void makeTicket(int32_t number, const std::string &request, uint64_t length,
                    UndoTicket &previous);
    bool ticketField(const std::string &fieldId) const;
    int32_t placeTicket(const Surround &surround);
};

} // namespace vestrel

#endif // VESTREL_CORE_INSERTER_H
