// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Decoding any bytes and encoding back, whole and in slices, against the
// reference codec.
#include "check.h"
#include "reference.h"
#include "utf8.h"

#include <cstdint>
#include <limits>

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::u32string points = decodeUtf8(bytes);
    FUZZ_CHECK(points == reference::decode(bytes));

    const std::string again = encodeUtf8(points, 0, points.size());
    FUZZ_CHECK(again == reference::encode(points));
    // Every value the decoder gives has a form that reads back as itself.
    FUZZ_CHECK(decodeUtf8(again) == points);
    if (reference::wellFormed(bytes)) {
        FUZZ_CHECK(again == bytes);
    }

    // Slices: at most 8 starting points, each with counts that end inside,
    // at and far past the end (the sum overflowing included).
    const size_t length = points.size();
    const size_t step = length / 8 + 1;
    constexpr uint64_t counts[] = {0, 1, 3,
                                   std::numeric_limits<uint64_t>::max()};
    for (size_t from = 0; from <= length + 1; from += step) {
        for (const uint64_t count : counts) {
            const std::u32string part =
                from < length ? points.substr(from, count) : std::u32string();
            FUZZ_CHECK(encodeUtf8(points, from, count) ==
                       reference::encode(part));
        }
        FUZZ_CHECK(encodeUtf8(points, 0, from) +
                       encodeUtf8(points, from, length) ==
                   again);
    }
    return 0;
}
