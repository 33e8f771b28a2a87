// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// How the text rules and the commit planning scale with the text: each is
// run at several sizes and fitted against O(N).
#include "inserter.h"
#include "textrules.h"
#include "utf8.h"

#include <benchmark/benchmark.h>

#include <cstring>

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

// 1 MiB of one script, in words with spaces and a line break now and
// then; the emoji words hold ZWJ sequences, skin tones and flags.
std::string mebibyteOf(const std::string &word) {
    std::string text;
    for (int n = 0; text.size() + word.size() < (1 << 20); ++n) {
        text += word;
        text += n % 16 == 15 ? "\n" : " ";
    }
    return text;
}

const std::string &scriptText(int script) {
    static const std::string texts[] = {
        mebibyteOf("sentence"),
        mebibyteOf("предложение"),
        mebibyteOf("日本語の文章"),
        mebibyteOf("👩🏽‍💻🇩🇪😀"),
    };
    return texts[script];
}

void BM_Memcpy1MiB(benchmark::State &state, int script) {
    const auto &text = scriptText(script);
    std::string copy(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_MemcpyPoints1MiB(benchmark::State &state, int script) {
    const auto points = vestrel::decodeUtf8(scriptText(script));
    std::u32string copy(points.size(), U'\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), points.data(), points.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * points.size() * 4);
}

void BM_DecodeUtf81MiB(benchmark::State &state, int script) {
    const auto &text = scriptText(script);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::decodeUtf8(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_ChunkEnds1MiB(benchmark::State &state, int script) {
    const auto points = vestrel::decodeUtf8(scriptText(script));
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::chunkEnds(points, 175));
    }
    state.SetBytesProcessed(state.iterations() * points.size() * 4);
}

void BM_MarkOf1MiB(benchmark::State &state, int script) {
    const auto points = vestrel::decodeUtf8(scriptText(script));
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::markOf(points, 0, points.size()));
    }
    state.SetBytesProcessed(state.iterations() * points.size() * 4);
}

// The cursor at the end of the last line.
void BM_AroundOf1MiB(benchmark::State &state, int script) {
    const auto &text = scriptText(script);
    const auto length = static_cast<uint32_t>(vestrel::decodeUtf8(text).size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::aroundOf(true, text, length, length));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_PosOf1MiB(benchmark::State &state, int script) {
    const auto &text = scriptText(script);
    const auto length = static_cast<uint32_t>(vestrel::decodeUtf8(text).size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::posOf(true, text, length));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// A port of one field of an undo application holding `field`.
class BenchPort : public vestrel::Port {
public:
    vestrel::Surround field;
    uint64_t now() override { return 1; }
    bool hasFocus(const std::string &) override { return true; }
    // The field takes every commit at its cursor, at its end; the texts
    // here are ASCII.
    void commitText(const std::string &, const std::string &text) override {
        field.text += text;
        field.cursor = field.anchor =
            field.cursor + static_cast<uint32_t>(text.size());
    }
    vestrel::Surround surround(const std::string &) override { return field; }
    bool undoSupported(const std::string &) override { return true; }
    void deleteBefore(const std::string &, uint32_t) override {}
    void reportTicket(const vestrel::TicketReport &) override {}
    void armTimer(uint64_t) override {}
    void disarmTimer() override {}
    void emitCommitted(int32_t, int32_t, int32_t, int32_t) override {}
    void reportCommit(const vestrel::CommitReport &) override {}
    bool carriesModifiers(const std::string &) override { return true; }
    void forwardKeys(const std::string &,
                     const std::vector<vestrel::Chord> &) override {}
    void reportKeys(const vestrel::KeyReport &) override {}
};

// What the addon does with one surrounding-text update of a 1 MiB field:
// the host copies the text for the inserter when a live ticket wants it,
// and the inserter checks the ticket. `ticket`: 0 none, 1 a live ticket
// in place, 2 the same ticket checked by its marks alone.
void BM_TicketUpdate1MiB(benchmark::State &state, int ticket) {
    vestrel::FocusTracker tracker(7);
    tracker.focusIn("f", 0, false);
    BenchPort port;
    vestrel::Inserter inserter(tracker, port);
    const std::string field = mebibyteOf("sentence");
    const uint32_t length = vestrel::decodeUtf8(field).size();
    port.field = vestrel::Surround{true, field, length, length};
    if (ticket != 0) {
        inserter.commit(tracker.number, std::string(100, 'x'), 0, 0);
        port.field.cursor = port.field.anchor = length + 100;
        if (ticket == 2) {
            inserter.ticket.placed.clear();
        }
    }
    for (auto _ : state) {
        const vestrel::Surround update =
            inserter.wantsSurround("f") ? port.field : vestrel::Surround();
        inserter.surroundUpdated("f", update);
    }
    if (ticket != 0 && !inserter.ticket.confirmed) {
        state.SkipWithError("the ticket was not confirmed");
    }
}

// What the inserter does for one Commit in one piece, undo ticket
// included: of 1 MiB into an empty field, or of 100 code points into a
// field of 1 MiB that holds the last one (the ticket goes on from it).
void BM_Commit1MiB(benchmark::State &state, bool intoLargeField) {
    vestrel::FocusTracker tracker(7);
    tracker.focusIn("f", 0, false);
    BenchPort port;
    vestrel::Inserter inserter(tracker, port);
    const std::string large = mebibyteOf("sentence");
    const std::string text = intoLargeField ? std::string(100, 'x') : large;
    const std::string field = intoLargeField ? large : std::string();
    for (auto _ : state) {
        state.PauseTiming();
        if (!intoLargeField || port.field.text.size() > 2 * large.size()) {
            port.field = vestrel::Surround{true, field, 0, 0};
            port.field.cursor = port.field.anchor =
                static_cast<uint32_t>(vestrel::decodeUtf8(field).size());
        }
        state.ResumeTiming();
        inserter.commit(tracker.number, text, 0, 0);
    }
}

BENCHMARK_CAPTURE(BM_Commit1MiB, intoEmptyField, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Commit1MiB, hundredIntoField, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TicketUpdate1MiB, noTicket, 0);
BENCHMARK_CAPTURE(BM_TicketUpdate1MiB, liveTicket, 1);
BENCHMARK_CAPTURE(BM_TicketUpdate1MiB, liveTicketByMarks, 2);

#define VESTREL_SCRIPT_BENCHMARKS(name)                                        \
    BENCHMARK_CAPTURE(name, Ascii, 0);                                         \
    BENCHMARK_CAPTURE(name, Cyrillic, 1);                                      \
    BENCHMARK_CAPTURE(name, Cjk, 2);                                           \
    BENCHMARK_CAPTURE(name, Emoji, 3)

VESTREL_SCRIPT_BENCHMARKS(BM_Memcpy1MiB);
VESTREL_SCRIPT_BENCHMARKS(BM_MemcpyPoints1MiB);
VESTREL_SCRIPT_BENCHMARKS(BM_DecodeUtf81MiB);
VESTREL_SCRIPT_BENCHMARKS(BM_ChunkEnds1MiB);
VESTREL_SCRIPT_BENCHMARKS(BM_MarkOf1MiB);
VESTREL_SCRIPT_BENCHMARKS(BM_AroundOf1MiB);
VESTREL_SCRIPT_BENCHMARKS(BM_PosOf1MiB);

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
