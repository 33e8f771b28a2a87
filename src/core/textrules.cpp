// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "textrules.h"
#include "utf8.h"

namespace vestrel {

namespace {

constexpr bool in(char32_t c, char32_t lo, char32_t hi) {
    return c >= lo && c <= hi;
}

constexpr bool isLineBreak(char32_t c) {
    return c == 0x000A || c == 0x000D || c == 0x2028 || c == 0x2029;
}

constexpr bool isBlank(char32_t c) {
    return c == 0x0009 || c == 0x000B || c == 0x000C || in(c, 0x001C, 0x0020) ||
           c == 0x00A0 || c == 0x1680 || in(c, 0x2000, 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

constexpr bool isCloser(char32_t c) {
    return c == 0x0022 || c == 0x0027 || c == 0x0029 || c == 0x005D ||
           c == 0x00BB || c == 0x2019 || c == 0x201D;
}

constexpr bool isSentenceEnd(char32_t c) {
    return c == 0x0021 || c == 0x002E || c == 0x003F || c == 0x2026;
}

bool isRegionalIndicator(char32_t c) {
    return in(c, 0x1F1E6, 0x1F1FF);
}

// Tells the length of the run of regional indicators that ends at an index.
// Queries must come with non-decreasing indices, so a whole chunk plan
// reads every code point once.
class IndicatorRuns {
public:
    explicit IndicatorRuns(const std::u32string &text) : text_(text) {}

    uint64_t runEndingAt(uint64_t index) {
        for (; scanned_ <= index; ++scanned_) {
            if (!isRegionalIndicator(text_[scanned_])) {
                start_ = scanned_ + 1;
            }
        }
        return index + 1 - start_;
    }

private:
    const std::u32string &text_;
    uint64_t scanned_ = 0;
    uint64_t start_ = 0;
};

// Whether a chunk may end between `before` and `after`; `run` gives the
// length of the run of regional indicators that ends with `before`, asked
// only inside such a run.
template <typename Run>
bool mayCutBetween(char32_t before, char32_t after, Run run) {
    if (clingsToPrevious(after) || before == 0x200D) {
        return false;
    }
    if (before == 0x000D && after == 0x000A) {
        return false;
    }
    // Inside a flag: the indicators before the cut pair up to an odd one.
    return !(isRegionalIndicator(before) && isRegionalIndicator(after) &&
             run() % 2 == 1);
}

bool mayCut(const std::u32string &text, uint64_t e, IndicatorRuns &runs) {
    return mayCutBetween(text[e - 1], text[e],
                         [&] { return runs.runEndingAt(e - 1); });
}

} // namespace

bool wordStart(char32_t c) {
    return in(c, 0x0030, 0x0039) || in(c, 0x0041, 0x005A) ||
           in(c, 0x0061, 0x007A) || c == 0x00AA || c == 0x00B5 || c == 0x00BA ||
           (in(c, 0x00C0, 0x02AF) && c != 0x00D7 && c != 0x00F7) ||
           c == 0x0386 || in(c, 0x0388, 0x0481) || in(c, 0x048A, 0x052F) ||
           in(c, 0x1E00, 0x1EFF) || in(c, 0x3041, 0x3096) ||
           in(c, 0x30A1, 0x30FA) || in(c, 0x3400, 0x4DBF) ||
           in(c, 0x4E00, 0x9FFF) || in(c, 0xF900, 0xFAFF) ||
           in(c, 0xAC00, 0xD7A3) || in(c, 0xFF10, 0xFF19) ||
           in(c, 0xFF21, 0xFF3A) || in(c, 0xFF41, 0xFF5A) || c == 0x0028 ||
           c == 0x005B || c == 0x007B || c == 0x00AB || c == 0x201E;
}

bool clingsToPrevious(char32_t c) {
    return in(c, 0x0300, 0x036F) || in(c, 0x1AB0, 0x1AFF) ||
           in(c, 0x1DC0, 0x1DFF) || in(c, 0x20D0, 0x20FF) ||
           in(c, 0xFE00, 0xFE0F) || in(c, 0xFE20, 0xFE2F) ||
           in(c, 0xE0100, 0xE01EF) || in(c, 0x1F3FB, 0x1F3FF) ||
           in(c, 0xE0020, 0xE007F) || c == 0x200D;
}

bool CutScanner::mayCutBefore(char32_t c) {
    const bool cut =
        started_ && mayCutBetween(before_, c, [this] { return indicators_; });
    indicators_ = isRegionalIndicator(c) ? indicators_ + 1 : 0;
    before_ = c;
    started_ = true;
    return cut;
}

std::vector<uint64_t> chunkEnds(const std::u32string &text, uint64_t n) {
    const uint64_t size = text.size();
    if (n == 0 || n >= size) {
        return {size};
    }
    std::vector<uint64_t> ends;
    ends.reserve(size / n + 1);
    IndicatorRuns runs(text);
    uint64_t e = n;
    for (;;) {
        while (e < size && !mayCut(text, e, runs)) {
            ++e;
        }
        ends.push_back(e);
        if (e == size) {
            return ends;
        }
        e += n;
        if (e >= size) {
            ends.push_back(size);
            return ends;
        }
    }
}

namespace {

constexpr uint64_t markBasis = 0xcbf29ce484222325ULL;
constexpr uint64_t markPrime = 0x100000001b3ULL;
constexpr uint64_t markPrime2 = markPrime * markPrime;
constexpr uint64_t markPrime3 = markPrime2 * markPrime;
constexpr uint64_t markPrime4 = markPrime3 * markPrime;

// One code point's four bytes into the mark: the zero bytes above its
// highest one only multiply, so they fold into one power of the prime.
uint64_t feedMark(uint64_t hash, uint32_t c) {
    if (c < 0x100) {
        return (hash ^ c) * markPrime4;
    }
    hash = (hash ^ (c & 0xFFU)) * markPrime;
    c >>= 8;
    if (c < 0x100) {
        return (hash ^ c) * markPrime3;
    }
    hash = (hash ^ (c & 0xFFU)) * markPrime;
    c >>= 8;
    if (c < 0x100) {
        return (hash ^ c) * markPrime2;
    }
    hash = (hash ^ (c & 0xFFU)) * markPrime;
    return (hash ^ (c >> 8)) * markPrime;
}

} // namespace

uint64_t markOf(const std::u32string &text, uint64_t from, uint64_t count) {
    uint64_t hash = markBasis;
    if (from >= text.size()) {
        return hash;
    }
    const uint64_t end =
        count < text.size() - from ? from + count : text.size();
    for (uint64_t i = from; i < end; ++i) {
        hash = feedMark(hash, text[i]);
    }
    return hash;
}

uint64_t markOfUtf8(Utf8Reader &reader, uint64_t count, uint64_t hash) {
    uint64_t done = 0;
    while (done < count && !reader.atEnd()) {
        if (count - done >= 8) {
            if (const char *ascii = reader.takeAscii8()) {
                for (int k = 0; k < 8; ++k) {
                    hash = (hash ^ static_cast<unsigned char>(ascii[k])) *
                           markPrime4;
                }
                done += 8;
                continue;
            }
        }
        hash = feedMark(hash, reader.next());
        ++done;
    }
    return hash;
}

namespace {

// What the scan back from the cursor over blanks and closers finds: the
// state of the text before the cursor on its line.
enum LineState : int8_t { nothingYet = 0, openText = 1, sentenceEnd = 2 };

constexpr int8_t keepsState = -1;

// What a code point does to the state when read forwards: a blank or a
// closer keeps it.
constexpr int8_t effectOf(char32_t c) {
    if (isLineBreak(c)) {
        return nothingYet;
    }
    if (isBlank(c) || isCloser(c)) {
        return keepsState;
    }
    return isSentenceEnd(c) ? sentenceEnd : openText;
}

// The state after the code points of `text` up to the byte `end`, read
// forwards: the last one that is neither blank nor closer sets it.
int8_t stateReadingForwards(std::string_view text, size_t end) {
    int8_t state = nothingYet;
    Utf8Reader reader(text);
    while (reader.offset() < end) {
        const int8_t effect = effectOf(reader.next());
        if (effect != keepsState) {
            state = effect;
        }
    }
    return state;
}

// The same state, found from the end back: over whole sequences, from
// `whole` to `end`, the code points read back to front, so the first one
// met that is neither blank nor closer decides; before `whole` the text is
// read forwards.
int8_t stateBefore(std::string_view text, size_t whole, size_t end) {
    size_t at = end;
    while (at > whole) {
        size_t start = at - 1;
        while (start > whole && Utf8Reader::continuation(
                                    static_cast<unsigned char>(text[start]))) {
            --start;
        }
        const int8_t effect = effectOf(Utf8Reader(text, start).next());
        if (effect != keepsState) {
            return effect;
        }
        at = start;
    }
    if (whole == 0) {
        return nothingYet;
    }
    return stateReadingForwards(text, whole);
}

} // namespace

std::pair<std::string, std::string> aroundOf(bool valid, std::string_view text,
                                             uint32_t cursor, uint32_t anchor,
                                             bool wellFormed) {
    if (!valid) {
        return {"unknown", "unknown"};
    }
    const uint64_t lo = cursor < anchor ? cursor : anchor;
    const uint64_t hi = cursor < anchor ? anchor : cursor;

    Utf8Reader reader(text, 0, wellFormed);
    if (reader.skip(lo) != lo) {
        return {"unknown", "unknown"};
    }
    const int8_t state = stateBefore(text, reader.wholeFrom(), reader.offset());
    if (reader.skip(hi - lo) != hi - lo) {
        return {"unknown", "unknown"};
    }
    const char *const befores[] = {"none", "open", "sentence"};
    std::string before = befores[state];

    std::string after = "none";
    bool atCursor = true;
    while (!reader.atEnd()) {
        const char32_t c = reader.next();
        if (isLineBreak(c)) {
            break;
        }
        if (!isBlank(c)) {
            after = atCursor && wordStart(c) ? "word" : "text";
            break;
        }
        atCursor = false;
    }
    return {before, after};
}

} // namespace vestrel
