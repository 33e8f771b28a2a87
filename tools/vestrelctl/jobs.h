// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Following a paced job of the addon to its end.
#ifndef VESTRELCTL_JOBS_H
#define VESTRELCTL_JOBS_H

#include "exitstatus.h"
#include "replies.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace vestrelctl {

class BusClient;
class Interrupts;

// The longest job the addon plans is 60 s; the rest is slack for lateness.
constexpr std::chrono::seconds jobWaitLimit{90};

// Waits for the Committed signal that ends `job`, telling `progress` of
// each one of that job, the last included. Throws Failure when the addon
// reports no end in time or on an interrupt (ExitStatus::interrupted, with
// `delivered` so far in the message).
// The failure of a client interrupted while `job` runs: the job ends as
// the client leaves the bus, since it was the owner's.
Failure interruptedDuring(int32_t job);

CommittedSignal
awaitJob(BusClient &client, Interrupts &interrupts, int32_t job,
         const std::function<void(const CommittedSignal &)> &progress);

} // namespace vestrelctl

#endif // VESTRELCTL_JOBS_H
