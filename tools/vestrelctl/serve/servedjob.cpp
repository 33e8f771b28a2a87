// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "servedjob.h"

#include "busclient.h"
#include "exitstatus.h"

#include "inserter.h"

#include <chrono>

namespace vestrelctl {

ServedJob::ServedJob(BusClient &client, int32_t job, int32_t number,
                     std::string text, int32_t chunk, int32_t pauseMs)
    : client_(client), id_(job), number_(number), text_(std::move(text)),
      chunk_(chunk), pauseMs_(pauseMs), addonJob_(job), watch_(client) {}

bool ServedJob::follows(const InputSignal &signal) const {
    const auto *committed = std::get_if<CommittedSignal>(&signal.what);
    return !ended_ && committed && committed->job == addonJob_;
}

InputSignal ServedJob::committed(int32_t status, int64_t delivered) const {
    return {std::chrono::system_clock::now(),
            CommittedSignal{id_, status, static_cast<int32_t>(delivered),
                            static_cast<int32_t>(total_)}};
}

void ServedJob::follow(const CommittedSignal &signal,
                       const std::function<void(const InputSignal &)> &tell) {
    total_ = base_ + signal.total;
    if (signal.status != vestrel::commitPaced && watch_.cut(signal)) {
        base_ += signal.delivered;
        resume(tell);
        return;
    }
    ended_ = signal.status != vestrel::commitPaced;
    tell(committed(signal.status, base_ + signal.delivered));
}

void ServedJob::resume(const std::function<void(const InputSignal &)> &tell) {
    CommitReply reply;
    try {
        // Waits for the name; the addon sent the Focus signals of the
        // meantime to the typer.
        const ContextReply context = client_.context();
        if (context.focus != number_ || !context.reachable) {
            tell({std::chrono::system_clock::now(),
                  FocusSignal{context.focus, context.reachable}});
        }
        // A number that moved is refused as stale, so the rest never goes
        // into another field.
        reply = client_.commit(number_, undelivered(text_, base_), chunk_,
                               pauseMs_);
    } catch (const Failure &failure) {
        ended_ = true;
        tell(committed(vestrel::commitStopped, base_));
        // Another program holds the name: the job ended as any owner
        // change ends it, and serve's next request is refused.
        if (failure.status != ExitStatus::denied) {
            throw;
        }
        return;
    }
    watch_ = LendingWatch(client_);
    switch (reply.code) {
    case vestrel::commitPaced:
        addonJob_ = reply.job;
        tell(committed(vestrel::commitPaced, base_ + reply.delivered));
        return;
    case vestrel::commitDone:
        ended_ = true;
        tell(committed(vestrel::commitDone, total_));
        return;
    default:
        ended_ = true;
        tell(committed(reply.code, base_));
    }
}

} // namespace vestrelctl
