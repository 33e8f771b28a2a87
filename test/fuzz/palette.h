// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Inputs drawn from the fuzzer's bytes: texts made mostly of code points at
// the edges of the classes the text rules know, so that short inputs reach
// every rule, or raw bytes, malformed UTF-8 included.
#ifndef VESTREL_FUZZ_PALETTE_H
#define VESTREL_FUZZ_PALETTE_H

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace vestrel::fuzz {

char32_t somePoint(FuzzedDataProvider &data);
std::u32string somePoints(FuzzedDataProvider &data, size_t maxLength);
// UTF-8 of somePoints, or raw bytes.
std::string someText(FuzzedDataProvider &data, size_t maxLength);
// An offset into a text of `length` code points: mostly in range or just
// past it, sometimes any 32-bit value.
uint32_t someOffset(FuzzedDataProvider &data, size_t length);

// Runs a scenario of up to 64 steps drawn from the fuzzer's bytes.
template <class Scenario> int runSteps(const uint8_t *bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    Scenario scenario(data);
    for (int step = 0; step < 64 && data.remaining_bytes() > 0; ++step) {
        scenario.step();
    }
    return 0;
}

} // namespace vestrel::fuzz

#endif // VESTREL_FUZZ_PALETTE_H
