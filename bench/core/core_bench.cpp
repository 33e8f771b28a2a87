// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// How the text rules and the commit planning scale with the text: each is
// run at several sizes and fitted against O(N).
#include "inserter.h"
#include "textrules.h"
#include "utf8.h"

#include <benchmark/benchmark.h>

namespace {

// A mixed text of about `points` code points: Latin, Cyrillic, CJK,
// combining marks, a ZWJ emoji sequence with a skin tone, and flags.
std::string mixedText(size_t points) {
    static const std::string piece = "Hello, мир 世界 e\xCC\x81 "
                                     "👩🏽‍💻 🇩🇪 ok. ";
    const size_t piecePoints = vestrel::decodeUtf8(piece).size();
    std::string text;
    for (size_t n = 0; n < points; n += piecePoints) {
        text += piece;
    }
    return text;
}

void BM_DecodeUtf8(benchmark::State &state) {
    const auto text = mixedText(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::decodeUtf8(text));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_ChunkEnds(benchmark::State &state) {
    const auto text = vestrel::decodeUtf8(mixedText(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::chunkEnds(text, 3));
    }
    state.SetComplexityN(state.range(0));
}

// The worst case of the flag rule: one long run of regional indicators.
void BM_ChunkEndsIndicatorRun(benchmark::State &state) {
    const std::u32string text(state.range(0), U'\U0001F1E6');
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::chunkEnds(text, 1));
    }
    state.SetComplexityN(state.range(0));
}

void BM_MarkOf(benchmark::State &state) {
    const auto text = vestrel::decodeUtf8(mixedText(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::markOf(text, 0, text.size()));
    }
    state.SetComplexityN(state.range(0));
}

// One long line with the cursor at its end: both scans cross the line.
void BM_AroundOf(benchmark::State &state) {
    const auto text = mixedText(state.range(0));
    const auto length = vestrel::decodeUtf8(text).size();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::aroundOf(true, text, length, length));
    }
    state.SetComplexityN(state.range(0));
}

// What a paced Commit costs before its first chunk: the size, chunk and
// duration checks decode and plan the whole text.
void BM_ValidatePaced(benchmark::State &state) {
    const auto text = mixedText(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::Inserter::validate(text, 1000, 10));
    }
    state.SetComplexityN(state.range(0));
}

constexpr int64_t smallest = 1 << 10;
constexpr int64_t largest = 1 << 18;

BENCHMARK(BM_DecodeUtf8)->Range(smallest, largest)->Complexity(benchmark::oN);
BENCHMARK(BM_ChunkEnds)->Range(smallest, largest)->Complexity(benchmark::oN);
BENCHMARK(BM_ChunkEndsIndicatorRun)
    ->Range(smallest, largest)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MarkOf)->Range(smallest, largest)->Complexity(benchmark::oN);
BENCHMARK(BM_AroundOf)->Range(smallest, largest)->Complexity(benchmark::oN);
BENCHMARK(BM_ValidatePaced)
    ->Range(smallest, largest)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
