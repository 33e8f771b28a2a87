// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "keysettle.h"

#include "busclient.h"
#include "exitstatus.h"

#include <variant>

namespace vestrelctl {

using Clock = std::chrono::steady_clock;

// Blocks on the bus until forwarded keys have had their effect, or until a field can take text.
// Each wait loops over `client.next` with a deadline: reaching it is a normal return, while an
// interrupt throws Failure. `takeSignals` empties the queue first, so that old signals are not
// mistaken for new ones.
void awaitKeys(BusClient &client, Interrupts &interrupts, const SentKey &keys) {
    if (keysKeepOrder(keys.frontend)) {
        return;
    }
    KeySign last = KeySign::none;
    Clock::time_point lastAt = keys.at;
    for (;;) {
        // The deadline is worked out anew each round. A signal that is no sign leaves `last` and
        // `lastAt` alone, so unrelated traffic cannot prolong the wait.
        const auto wait = client.next(waitEnd(keys, last, lastAt), &interrupts);
        if (wait.end == BusClient::WaitEnd::deadline) {
            return;
        }
        if (wait.end == BusClient::WaitEnd::interrupted) {
            throw Failure(ExitStatus::interrupted, "interrupted");
        }
        const KeySign sign =
            wait.signal ? signOf(*wait.signal, keys) : KeySign::none;
        if (sign != KeySign::none) {
            last = sign;
            lastAt = Clock::now();
        }
    }
}

void takeSignals(BusClient &client, Interrupts &interrupts) {
    for (;;) {
        // A deadline of now makes this a poll: it ends once nothing more is waiting.
        const auto end = client.next(Clock::now(), &interrupts).end;
        if (end == BusClient::WaitEnd::deadline) {
            return;
        }
        if (end == BusClient::WaitEnd::interrupted) {
            throw Failure(ExitStatus::interrupted, "interrupted");
        }
    }
}

void awaitReachableField(BusClient &client, Interrupts &interrupts,
                         int32_t longestMs) {
    // Set before the queue is emptied and never moved, so signals cannot stretch the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(longestMs);
    takeSignals(client, interrupts);
    if (client.context().reachable) {
        return;
    }
    for (;;) {
        const auto wait = client.next(deadline, &interrupts);
        if (wait.end == BusClient::WaitEnd::deadline) {
            return;
        }
        if (wait.end == BusClient::WaitEnd::interrupted) {
            throw Failure(ExitStatus::interrupted, "interrupted");
        }
        const auto *focus = wait.signal
                                ? std::get_if<FocusSignal>(&wait.signal->what)
                                : nullptr;
        // Gaining focus is not enough, as the field may not be reachable; then the loop waits for
        // another focus.
        if (focus && focus->live && client.context().reachable) {
            return;
        }
    }
}

} // namespace vestrelctl
