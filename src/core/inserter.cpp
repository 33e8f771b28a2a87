// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "inserter.h"
#include "kinds.h"
#include "requestlimits.h"
#include "textrules.h"
#include "utf8.h"

namespace vestrel {

namespace {

// A paced request's text decoded and planned by its validation, for the
// commit to use as it stands.
struct Plan {
    // Code points, not bytes; `ends` indexes into it.
    std::u32string decoded;
    std::vector<uint64_t> ends;
};

// Returns an empty string on acceptance, otherwise the refusal message. `plan` is filled only for
// a positive chunk with a pause in range, so a caller must test for chunk 0 before it uses
// `plan.ends`.
std::string validated(const std::string &text, int32_t chunk, int32_t pause,
                      Plan &plan) {
    if (text.empty()) {
        return emptyTextMessage;
    }
    if (text.size() > maxTextBytes) {
        return largeTextMessage;
    }
    if (chunk < 0) {
        return "chunk меньше 0";
    }
    // A one-piece request needs no timer, so its pause is accepted unchecked.
    if (chunk == 0) {
        return {};
    }
    if (pause < minPauseMs || pause > maxPauseMs) {
        return "pause_ms вне 10…10000";
    }
    plan.decoded = decodeUtf8(text);
    plan.ends = chunkEnds(plan.decoded, chunk);
    const int64_t chunks = plan.ends.size();
    // The first chunk goes out at once, so n chunks take n - 1 pauses: at 1000 ms, 61 chunks make
    // 60000 and pass, 62 make 61000 and are refused.
    if ((chunks - 1) * pause > maxJobMs) {
        return "задание дольше 60 с";
    }
    return {};
}

} // namespace

std::string Inserter::validate(const std::string &text, int32_t chunk,
                               int32_t pause) {
    Plan plan;
    return validated(text, chunk, pause, plan);
}

// Checks run in order: arguments, a running job, the focus number, then live focus. Each outcome
// but a started paced job is reported before returning; that job's report waits for finish().
CommitResult Inserter::commit(int32_t number, const std::string &request,
                              int32_t chunk, int32_t pause) {
    CommitReport summary;
    summary.number = number;
    CommitResult result;

    Plan plan;
    result.message = validated(request, chunk, pause, plan);
    if (!result.message.empty()) {
        result.invalid = true;
        summary.invalidArgs = true;
        port.reportCommit(summary);
        return result;
    }
    if (running) {
        result.code = summary.code = commitBusy;
        port.reportCommit(summary);
        return result;
    }
    if (number != tracker.number) {
        result.code = commitStaleFocus;
    } else if (!tracker.live() || !port.hasFocus(tracker.fieldId)) {
        result.code = commitNoFocus;
    }
    // `result.code` starts as commitDone, which here means only that no check has refused.
    if (result.code != commitDone) {
        summary.code = result.code;
        summary.secret = secretField(tracker.kinds);
        port.reportCommit(summary);
        return result;
    }

    const std::string field = tracker.fieldId;
    const bool secret = secretField(tracker.kinds);
    // What the field reports from now on is this text's doing.
    keysField.clear();
    // A secret field gets its text in one piece: no chunk lengths to watch.
    if (secret || chunk == 0 || plan.ends.size() == 1) {
        commitOnePiece(number, field, request, secret, summary);
        result.code = summary.code;
        result.delivered = summary.delivered;
        return result;
    }

    // Paced text gets no undo ticket, and the one of an earlier insertion goes.
    ticket = UndoTicket();
    const uint64_t firstEnd = plan.ends.front();
    port.commitText(field, encodeUtf8(plan.decoded, 0, firstEnd));
    // Read after the chunk is sent, so the pause does not include the time that sending took.
    const uint64_t started = port.now();
    summary.delivered = static_cast<int32_t>(firstEnd);
    summary.total = static_cast<int32_t>(plan.decoded.size());
    summary.chunksDone = 1;
    summary.chunksTotal = static_cast<int32_t>(plan.ends.size());
    result.delivered = summary.delivered;

    lastJob = nextId(lastJob);
    job = lastJob;
    running = true;
    jobNumber = number;
    // The totals in `summary` were taken above, since the move empties the plan.
    text = std::move(plan.decoded);
    ends = std::move(plan.ends);
    // Index of the end of the chunk due next. With ends {4, 8, 10} the first chunk was 0 to 4, and
    // the timer sends 4 to 8, then 8 to 10. At least two ends exist here.
    next = 1;
    pauseMs = pause;
    summary.job = job;
    report = summary;
    due = static_cast<int64_t>(started) + int64_t{pause} * 1000;
    port.armTimer(due);
    result.code = commitPaced;
    result.job = job;
    return result;
}

void Inserter::commitOnePiece(int32_t number, const std::string &field,
                              const std::string &request, bool secret,
                              CommitReport &summary) {
    Utf8Reader reader(request);
    // A text never has more code points than bytes, so this skips to the end and yields its length
    // in code points.
    const uint64_t length = reader.skip(request.size());
    // Emptied first, so that a secret field or one without undo is left with no ticket.
    UndoTicket previous = std::move(ticket);
    ticket = UndoTicket();
    if (!secret && port.undoSupported(field)) {
        // Deferring stores only the arguments; otherwise the ticket is made before the text goes
        // in.
        if (defersTickets) {
            deferred = {true, number, request, length, std::move(previous)};
        } else {
            makeTicket(number, request, length, previous);
        }
    }
    // Passed through untouched, malformed bytes and all.
    port.commitText(field, request);
    summary.secret = secret;
    summary.delivered = static_cast<int32_t>(length);
    summary.total = summary.delivered;
    summary.chunksDone = 1;
    summary.chunksTotal = 1;
    summary.code = commitDone;
    port.reportCommit(summary);
}

void Inserter::makeDeferredTicket() {
    if (!deferred.due) {
        return;
    }
    DeferredTicket made = std::move(deferred);
    // Moving a bool leaves it set, so `due` needs this reset or a second call would make the
    // ticket again.
    deferred = DeferredTicket();
    makeTicket(made.number, made.request, made.length, made.previous);
}

// Sends one chunk per call and rearms until the last. Focus is checked anew each time, as it may
// have changed during the pause.
void Inserter::onTimer() {
    if (!running) {
        return;
    }
    // Signed, so a call before the deadline gives a negative value instead of wrapping to a huge
    // one.
    const int64_t late = static_cast<int64_t>(port.now()) - due;
    if (late > report.maxLateUs) {
        report.maxLateUs = late;
    }
    if (tracker.number != jobNumber) {
        finish(commitStaleFocus);
        return;
    }
    if (!tracker.live() || !port.hasFocus(tracker.fieldId)) {
        finish(commitNoFocus);
        return;
    }
    const uint64_t from = ends[next - 1];
    const uint64_t to = ends[next];
    port.commitText(tracker.fieldId, encodeUtf8(text, from, to - from));
    const uint64_t after = port.now();
    ++report.chunksDone;
    report.delivered = static_cast<int32_t>(to);
    ++next;
    // The last chunk ends the job at once, with no pause after it; finish() emits its status in
    // place of the commitPaced signal below.
    if (next == ends.size()) {
        finish(commitDone);
        return;
    }
    port.emitCommitted(job, commitPaced, report.delivered, report.total);
    // Counted from this chunk, not from the old deadline: after a tick 30 ms late the next pause
    // is still full length.
    due = static_cast<int64_t>(after) + int64_t{pauseMs} * 1000;
    port.armTimer(due);
}

// Expects a running job, as both onTimer() and stop() ensure. What was delivered before an early
// end stays counted in the report.
void Inserter::finish(int32_t status) {
    running = false;
    port.disarmTimer();
    report.code = status;
    port.emitCommitted(job, status, report.delivered, report.total);
    port.reportCommit(report);
    text = std::u32string();
    ends = std::vector<uint64_t>();
}

void Inserter::stop() {
    if (running) {
        finish(commitStopped);
    }
}

} // namespace vestrel
