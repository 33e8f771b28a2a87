// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The waits on the bus for forwarded keys to be handled, by the rule of
// keyrule.h, and for the field a window command gave the keyboard.
#ifndef VESTRELCTL_KEYSETTLE_H
#define VESTRELCTL_KEYSETTLE_H

#include "keyrule.h"

namespace vestrelctl {

class BusClient;
class Interrupts;

// Waits on the bus until the keys are handled as far as can be seen;
// throws Failure on an interrupt. Signals that came before the keys must
// have been taken first (`takeSignals`).
void awaitKeys(BusClient &client, Interrupts &interrupts, const SentKey &keys);

// Takes every signal already received, so that none of them is taken
// for a sign of keys sent after.
void takeSignals(BusClient &client, Interrupts &interrupts);

// Waits on the bus, at most `longestMs`, until a field has focus and takes
// text; throws Failure on an interrupt.
void awaitReachableField(BusClient &client, Interrupts &interrupts,
                         int32_t longestMs);

} // namespace vestrelctl

#endif // VESTRELCTL_KEYSETTLE_H
