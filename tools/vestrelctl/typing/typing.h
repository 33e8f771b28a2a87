// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// `vestrelctl type`: a text, or lines as they arrive, into the focused
// field, as a keystroke typer would put it there.
#ifndef VESTRELCTL_TYPING_H
#define VESTRELCTL_TYPING_H

#include "format.h"
#include "options.h"

#include <cstdint>
#include <string>

namespace vestrelctl {

class BusClient;
class Interrupts;

// How far a text got, and why it stopped when it did not get through.
struct Typed {
    uint64_t delivered = 0;
    uint64_t total = 0;
    // The field is password or sensitive: no count may be told.
    bool secret = false;
    // Empty when every code point arrived.
    std::string stop;

    std::string soFar() const { return typedSoFar(delivered, total, secret); }
};

// Types `text` into the field focused as it starts, at once or one
// character every `pauseMs`. A failure on the way (an interrupt, the
// daemon gone) is thrown, saying how far the text got.
Typed typeText(BusClient &client, Interrupts &interrupts,
               const std::string &text, int32_t pauseMs);

// Waits `pauseMs`, taking the signals that come meanwhile; throws Failure
// on an interrupt.
void pauseFor(BusClient &client, Interrupts &interrupts, int32_t pauseMs);

// Returns when every code point arrived; throws Failure otherwise, saying
// how far the text got.
void runType(const Options &options);

} // namespace vestrelctl

#endif // VESTRELCTL_TYPING_H
