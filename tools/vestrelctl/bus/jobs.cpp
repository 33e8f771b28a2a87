// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "jobs.h"

#include "busclient.h"

#include "inserter.h"

namespace vestrelctl {
namespace {

// Follows one paced job by reading the client's signals until one that carries its number has a
// final status. ofJob picks those signals out and returns a pointer into the signal it was given,
// or null for another kind or job. The other helpers word the two ways in which the wait can fail.
const CommittedSignal *ofJob(const InputSignal &signal, int32_t job) {
    const auto *committed = std::get_if<CommittedSignal>(&signal.what);
    return committed && committed->job == job ? committed : nullptr;
}

} // namespace

std::string endsOnLeaving(int32_t job) {
    return "job " + std::to_string(job) + " ends as vestrelctl leaves the bus";
}

Failure interruptedDuring(int32_t job) {
    return Failure(ExitStatus::interrupted,
                   "interrupted; " + endsOnLeaving(job));
}

Failure noEndInTime(int32_t job) {
    return Failure(ExitStatus::busFailure,
                   "job " + std::to_string(job) +
                       ": the addon reported no end in time");
}

CommittedSignal
awaitJob(BusClient &client, Interrupts &interrupts, int32_t job,
         const std::function<void(const CommittedSignal &)> &progress) {
    // Fixed once before the loop, so progress or signals of other jobs do not extend the 90 s.
    const auto deadline = std::chrono::steady_clock::now() + jobWaitLimit;
    for (;;) {
        const auto wait = client.next(deadline, &interrupts);
        if (wait.end == BusClient::WaitEnd::deadline) {
            throw noEndInTime(job);
        }
        if (wait.end == BusClient::WaitEnd::interrupted) {
            throw interruptedDuring(job);
        }
        // No descriptors were passed to next(), so what is left here is WaitEnd::signal.
        const auto *committed = ofJob(*wait.signal, job);
        if (!committed) {
            continue;
        }
        progress(*committed);
        if (committed->status != vestrel::commitPaced) {
            return *committed;
        }
    }
}

} // namespace vestrelctl
