// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "inserter.h"
#include "kinds.h"
#include "requestlimits.h"
#include "textrules.h"
#include "utf8.h"

namespace vestrel {

std::string Inserter::validate(const std::string &text, int32_t chunk,
                               int32_t pause) {
    if (text.empty()) {
        return emptyTextMessage;
    }
    if (text.size() > maxTextBytes) {
        return largeTextMessage;
    }
    if (chunk < 0) {
        return "chunk меньше 0";
    }
    if (chunk == 0) {
        return {};
    }
    if (pause < minPauseMs || pause > maxPauseMs) {
        return "pause_ms вне 10…10000";
    }
    const int64_t chunks = chunkEnds(decodeUtf8(text), chunk).size();
    if ((chunks - 1) * pause > maxJobMs) {
        return "задание дольше 60 с";
    }
    return {};
}

CommitResult Inserter::commit(int32_t number, const std::string &request,
                              int32_t chunk, int32_t pause) {
    CommitReport summary;
    summary.number = number;
    CommitResult result;

    result.message = validate(request, chunk, pause);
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
    if (result.code != commitDone) {
        summary.code = result.code;
        summary.secret = secretField(tracker.kinds);
        port.reportCommit(summary);
        return result;
    }

    const std::string field = tracker.fieldId;
    const bool secret = secretField(tracker.kinds);
    std::u32string decoded = decodeUtf8(request);
    // A secret field gets its text in one piece: no chunk lengths to watch.
    std::vector<uint64_t> plan = secret ? std::vector<uint64_t>{decoded.size()}
                                        : chunkEnds(decoded, chunk);

    ticket = UndoTicket();
    if (!secret && plan.size() == 1 && port.undoSupported(field)) {
        makeTicket(number, decoded);
    }

    const uint64_t firstEnd = plan.front();
    if (plan.size() == 1) {
        // Passed through untouched, malformed bytes and all.
        port.commitText(field, request);
    } else {
        port.commitText(field, encodeUtf8(decoded, 0, firstEnd));
    }
    const uint64_t started = port.now();
    summary.secret = secret;
    summary.delivered = static_cast<int32_t>(firstEnd);
    summary.total = static_cast<int32_t>(decoded.size());
    summary.chunksDone = 1;
    summary.chunksTotal = static_cast<int32_t>(plan.size());
    result.delivered = summary.delivered;

    if (plan.size() == 1) {
        result.code = summary.code = commitDone;
        port.reportCommit(summary);
        return result;
    }

    lastJob = nextId(lastJob);
    job = lastJob;
    running = true;
    jobNumber = number;
    text = std::move(decoded);
    ends = std::move(plan);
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

void Inserter::onTimer() {
    if (!running) {
        return;
    }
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
    if (next == ends.size()) {
        finish(commitDone);
        return;
    }
    port.emitCommitted(job, commitPaced, report.delivered, report.total);
    due = static_cast<int64_t>(after) + int64_t{pauseMs} * 1000;
    port.armTimer(due);
}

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
