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
#include <string>

namespace vestrelctl {

class BusClient;
class Interrupts;

// The longest job the addon plans is 60 s; the rest is slack for lateness.
constexpr std::chrono::seconds jobWaitLimit{90};

// What becomes of `job` when its client is interrupted: it ends as the
// client leaves the bus, since it was the owner's.
std::string endsOnLeaving(int32_t job);
// The failure of a client interrupted while `job` runs.
Failure interruptedDuring(int32_t job);
// The failure of a client waiting for `job` longer than jobWaitLimit.
Failure noEndInTime(int32_t job);

// Waits for the Committed signal that ends `job`, telling `progress` of
// each one of that job, the last included. Throws Failure when the addon
// reports no end in time or on an interrupt.
CommittedSignal
awaitJob(BusClient &client, Interrupts &interrupts, int32_t job,
         const std::function<void(const CommittedSignal &)> &progress);

} // namespace vestrelctl

#endif // VESTRELCTL_JOBS_H
