// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// How the text rules and the commit planning scale with the text: each is
// run at several sizes and fitted against O(N).
#include "inserter.h"
#include "textrules.h"
#include "utf8.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>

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

// The floor of decoding: a plain loop over the reader's code points into
// a string that grows as it goes.
std::u32string plainDecode(const std::string &text) {
    std::u32string out;
    out.reserve(text.size());
    vestrel::Utf8Reader reader(text);
    while (!reader.atEnd()) {
        out.push_back(reader.next());
    }
    return out;
}

void BM_PlainDecode1MiB(benchmark::State &state, int script) {
    const auto &text = scriptText(script);
    for (auto _ : state) {
        benchmark::DoNotOptimize(plainDecode(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// Every output in memory fresh from the system, as on a first call: the
// allocator is told to map every large block anew. Run last, since the
// setting stays.
void coldDecode(benchmark::State &state, int script,
                std::u32string (*decode)(const std::string &)) {
    mallopt(M_MMAP_THRESHOLD, 1 << 17);
    const auto &text = scriptText(script);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode(text));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_ColdDecodeUtf81MiB(benchmark::State &state, int script) {
    coldDecode(state, script, [](const std::string &text) {
        return vestrel::decodeUtf8(text);
    });
}

void BM_ColdPlainDecode1MiB(benchmark::State &state, int script) {
    coldDecode(state, script, plainDecode);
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

// The cursor at the end of the last line; the text well-formed, as the
// framework's always is.
void BM_AroundOf1MiB(benchmark::State &state, int script) {
    const auto &text = scriptText(script);
    const auto length = static_cast<uint32_t>(vestrel::decodeUtf8(text).size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            vestrel::aroundOf(true, text, length, length, true));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_PosOf1MiB(benchmark::State &state, int script) {
    const auto &text = scriptText(script);
    const auto length = static_cast<uint32_t>(vestrel::decodeUtf8(text).size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::posOf(true, text, length, true));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// A port of one field of an undo application holding `text`, which hands
// out views of it as the framework does of its own, well-formed. A field that
// reports back takes every commit at its cursor, at its end (the texts here are
// ASCII); one that does not keeps its text as it is. Every change moves the
// revision on, as the host's count of updates does.
class BenchPort : public vestrel::Port {
public:
    std::string text;
    uint32_t cursor = 0;
    bool reportsBack = true;
    uint64_t revision = 1;

    uint64_t now() override { return 1; }
    bool hasFocus(const std::string &) override { return true; }
    void commitText(const std::string &, const std::string &bytes) override {
        if (reportsBack) {
            text += bytes;
            cursor += static_cast<uint32_t>(bytes.size());
            ++revision;
        }
    }
    vestrel::Surround surround(const std::string &) override {
        return {true, text, cursor, cursor, true, revision};
    }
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

    void hold(const std::string &value) {
        text = value;
        cursor = static_cast<uint32_t>(vestrel::decodeUtf8(value).size());
        ++revision;
    }
};

// What the inserter does with one surrounding-text update of a 1 MiB
// field: check the ticket, if any. `ticket`: 0 none, 1 a live ticket in
// place, 2 the same ticket checked by its marks alone. Each update is a
// new revision, so nothing read before is taken as read.
void BM_TicketUpdate1MiB(benchmark::State &state, int ticket) {
    vestrel::FocusTracker tracker(7);
    tracker.focusIn("f", 0, false);
    BenchPort port;
    vestrel::Inserter inserter(tracker, port);
    port.hold(mebibyteOf("sentence"));
    if (ticket != 0) {
        inserter.commit(tracker.number, std::string(100, 'x'), 0, 0);
        if (ticket == 2) {
            inserter.ticket.placedReads = false;
        }
    }
    for (auto _ : state) {
        ++port.revision;
        inserter.surroundUpdated("f", port.surround("f"));
    }
    if (ticket != 0 && !inserter.ticket.confirmed) {
        state.SkipWithError("the ticket was not confirmed");
    }
}

// UndoCheck of a confirmed ticket in a 1 MiB field that has not changed
// since its last update, from a host that counts revisions and from one
// that cannot tell (every check reads the text).
void BM_UndoCheck1MiB(benchmark::State &state, bool counted) {
    vestrel::FocusTracker tracker(7);
    tracker.focusIn("f", 0, false);
    BenchPort port;
    vestrel::Inserter inserter(tracker, port);
    port.hold(mebibyteOf("sentence"));
    inserter.commit(tracker.number, std::string(100, 'x'), 0, 0);
    if (!counted) {
        port.revision = 0;
    }
    inserter.surroundUpdated("f", port.surround("f"));
    for (auto _ : state) {
        if (inserter.undoCheck(tracker.number) != vestrel::undoOk) {
            state.SkipWithError("the ticket could not be undone");
            break;
        }
    }
}

// What the inserter does for one Commit in one piece, undo ticket
// included: of 1 MiB into an empty field; of 100 code points into a 1 MiB
// field that holds the last one (the ticket goes on from it), into one
// whose text changed at its start since (the first commit after a
// change), and into one that has not reported the last one back (commits
// in a row). A field that reports back is updated after each commit, out
// of the timing, as the host does on the report.
enum class Into { emptyField, field, changedField, silentField };

void BM_Commit1MiB(benchmark::State &state, Into into, int script) {
    vestrel::FocusTracker tracker(7);
    tracker.focusIn("f", 0, false);
    BenchPort port;
    port.reportsBack = into != Into::silentField;
    vestrel::Inserter inserter(tracker, port);
    const std::string &large = scriptText(script);
    const std::string text =
        into == Into::emptyField ? large : std::string(100, 'x');
    const std::string field = into == Into::emptyField ? "" : large;
    port.hold(field);
    // Changed at an ASCII letter put first, so that it stays well-formed.
    std::string changed = "X" + field;
    for (auto _ : state) {
        if (into == Into::changedField || port.text.size() > 2 * large.size()) {
            state.PauseTiming();
            if (into == Into::changedField) {
                changed[0] = changed[0] == 'X' ? 'Y' : 'X';
            }
            port.hold(into == Into::changedField ? changed : field);
            state.ResumeTiming();
        }
        inserter.commit(tracker.number, text, 0, 0);
        if (port.reportsBack) {
            state.PauseTiming();
            inserter.surroundUpdated("f", port.surround("f"));
            state.ResumeTiming();
        }
    }
}

#define VESTREL_COMMIT_BENCHMARKS(into)                                        \
    BENCHMARK_CAPTURE(BM_Commit1MiB, into##Ascii, Into::into, 0)               \
        ->Unit(benchmark::kMicrosecond);                                       \
    BENCHMARK_CAPTURE(BM_Commit1MiB, into##Cyrillic, Into::into, 1)            \
        ->Unit(benchmark::kMicrosecond)

BENCHMARK_CAPTURE(BM_Commit1MiB, emptyField, Into::emptyField, 0)
    ->Unit(benchmark::kMicrosecond);
VESTREL_COMMIT_BENCHMARKS(field);
VESTREL_COMMIT_BENCHMARKS(changedField);
VESTREL_COMMIT_BENCHMARKS(silentField);
BENCHMARK_CAPTURE(BM_TicketUpdate1MiB, noTicket, 0);
BENCHMARK_CAPTURE(BM_TicketUpdate1MiB, liveTicket, 1);
BENCHMARK_CAPTURE(BM_TicketUpdate1MiB, liveTicketByMarks, 2);
BENCHMARK_CAPTURE(BM_UndoCheck1MiB, sameRevision, true);
BENCHMARK_CAPTURE(BM_UndoCheck1MiB, uncounted, false);

#define VESTREL_SCRIPT_BENCHMARKS(name)                                        \
    BENCHMARK_CAPTURE(name, Ascii, 0);                                         \
    BENCHMARK_CAPTURE(name, Cyrillic, 1);                                      \
    BENCHMARK_CAPTURE(name, Cjk, 2);                                           \
    BENCHMARK_CAPTURE(name, Emoji, 3)

VESTREL_SCRIPT_BENCHMARKS(BM_Memcpy1MiB);
VESTREL_SCRIPT_BENCHMARKS(BM_MemcpyPoints1MiB);
VESTREL_SCRIPT_BENCHMARKS(BM_DecodeUtf81MiB);
VESTREL_SCRIPT_BENCHMARKS(BM_PlainDecode1MiB);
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

VESTREL_SCRIPT_BENCHMARKS(BM_ColdDecodeUtf81MiB);
VESTREL_SCRIPT_BENCHMARKS(BM_ColdPlainDecode1MiB);

} // namespace

BENCHMARK_MAIN();
