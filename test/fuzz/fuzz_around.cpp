// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// posOf and aroundOf for any text, validity, cursor and anchor, against the
// reference; on well-formed text also as counted by lead bytes.
#include "check.h"
#include "palette.h"
#include "reference.h"
#include "textrules.h"
#include "utf8.h"

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool valid = input.ConsumeIntegralInRange<int>(0, 15) != 0;
    const std::string text = fuzz::someText(input, 200);
    const size_t length = reference::decode(text).size();
    const uint32_t cursor = fuzz::someOffset(input, length);
    const uint32_t anchor =
        input.ConsumeBool() ? cursor : fuzz::someOffset(input, length);

    const auto pos = reference::posOf(valid, text, cursor);
    const auto around = reference::aroundOf(valid, text, cursor, anchor);
    FUZZ_CHECK(posOf(valid, text, cursor) == pos);
    FUZZ_CHECK(aroundOf(valid, text, cursor, anchor) == around);
    // Text the framework would take, read by its lead bytes alone.
    if (reference::wellFormed(text)) {
        FUZZ_CHECK(posOf(valid, text, cursor, true) == pos);
        FUZZ_CHECK(aroundOf(valid, text, cursor, anchor, true) == around);
    }
    return 0;
}
