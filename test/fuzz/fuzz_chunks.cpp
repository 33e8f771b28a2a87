// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The chunk plan of any text and chunk size: its shape, the boundary rule at
// every cut, and the reference plan.
#include "check.h"
#include "palette.h"
#include "reference.h"
#include "textrules.h"
#include "utf8.h"

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const uint64_t n = input.ConsumeBool()
                           ? input.ConsumeIntegral<uint64_t>()
                           : input.ConsumeIntegralInRange<uint64_t>(0, 12);
    const std::u32string text = fuzz::somePoints(input, 400);
    const uint64_t length = text.size();

    const std::vector<uint64_t> ends = chunkEnds(text, n);
    FUZZ_CHECK(!ends.empty());
    FUZZ_CHECK(ends.back() == length);
    const std::vector<bool> allowed = reference::cuts(text);
    uint64_t previous = 0;
    for (size_t k = 0; k < ends.size(); ++k) {
        const uint64_t end = ends[k];
        FUZZ_CHECK(end > previous || (length == 0 && k == 0));
        if (end < length) {
            FUZZ_CHECK(end - previous >= n);
            FUZZ_CHECK(allowed[end]);
        }
        previous = end;
    }
    FUZZ_CHECK(ends == reference::chunkEnds(text, n));
    return 0;
}
