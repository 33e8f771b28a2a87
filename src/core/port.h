// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_PORT_H
#define VESTREL_CORE_PORT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vestrel {

// A field's surrounding text; all zero when there is none. The text is the
// host's own, good until the field changes: whatever must outlive the call
// it came with is copied. `wellFormed` when the host knows the text is
// well-formed UTF-8 (the framework refuses any other), so that code points
// may be counted by their lead bytes alone. `revision` is the host's count
// of changes to surrounding texts: under the same non-zero revision a field
// with the same validity, byte size, cursor and anchor shows the same text,
// so what was read of it holds; 0 when the host cannot tell.
struct Surround {
    bool valid = false;
    std::string_view text;
    uint32_t cursor = 0;
    uint32_t anchor = 0;
    bool wellFormed = false;
    uint64_t revision = 0;
};

// Kinds of TicketReport: the result of an Undo, the expiry of the ticket,
// and the latency from a key press to the next surrounding-text update.
enum TicketEvent : int32_t {
    ticketEventUndo = 0,
    ticketEventExpiry = 1,
    ticketEventLatency = 2,
};

// What the inserter tells of its undo ticket, one TicketEvent. Fields a
// kind does not use stay zero.
struct TicketReport {
    int32_t kind = ticketEventUndo;
    int32_t number = 0;
    int32_t code = 0;
    int32_t insertion = 0;
    int32_t updates = 0;
    int32_t firstMisplaced = 0;
    int32_t reason = 0;
    int64_t latencyUs = 0;
};

// The summary of one Commit request.
struct CommitReport {
    int32_t number = 0;
    int32_t job = 0;
    int32_t code = 0;
    bool secret = false;
    bool invalidArgs = false;
    int32_t delivered = 0;
    int32_t total = 0;
    int32_t chunksDone = 0;
    int32_t chunksTotal = 0;
    int64_t maxLateUs = 0;
};

// A key with its modifiers: an X keysym and X modifier state bits.
struct Chord {
    uint32_t sym = 0;
    uint32_t states = 0;
};

// The summary of one Key request. Which keys were asked for is never kept.
struct KeyReport {
    int32_t number = 0;
    int32_t code = 0;
    bool secret = false;
    bool invalidArgs = false;
    int32_t chords = 0;
};

// The inserter's only way to the host. Field operations name a field by its
// fieldId; the host silently refuses any field but the last focused one.
class Port {
public:
    virtual ~Port() = default;
    // Microseconds of the monotonic clock.
    virtual uint64_t now() = 0;
    virtual bool hasFocus(const std::string &fieldId) = 0;
    virtual void commitText(const std::string &fieldId,
                            const std::string &text) = 0;
    virtual Surround surround(const std::string &fieldId) = 0;
    virtual bool undoSupported(const std::string &fieldId) = 0;
    // Deletes the n code points just before the cursor.
    virtual void deleteBefore(const std::string &fieldId, uint32_t n) = 0;
    virtual void reportTicket(const TicketReport &report) = 0;
    // One call of Inserter::onTimer at the absolute deadline; a new call
    // replaces the pending one.
    virtual void armTimer(uint64_t deadline) = 0;
    virtual void disarmTimer() = 0;
    virtual void emitCommitted(int32_t job, int32_t code, int32_t delivered,
                               int32_t total) = 0;
    virtual void reportCommit(const CommitReport &report) = 0;
    // Whether a key sent to the field keeps its modifiers on the way.
    virtual bool carriesModifiers(const std::string &fieldId) = 0;
    // A press and a release of each chord, in order.
    virtual void forwardKeys(const std::string &fieldId,
                             const std::vector<Chord> &chords) = 0;
    virtual void reportKeys(const KeyReport &report) = 0;
};

} // namespace vestrel

#endif // VESTREL_CORE_PORT_H
