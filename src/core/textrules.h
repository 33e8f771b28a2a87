// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_TEXTRULES_H
#define VESTREL_CORE_TEXTRULES_H

#include "utf8.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vestrel {

// A code point that may begin a word (letters, digits, CJK, openers).
bool wordStart(char32_t c);

// A code point that belongs with the one before it (combining marks,
// variation selectors, skin tones, tags, ZWJ).
bool clingsToPrevious(char32_t c);

// Ends of chunks of at least n code points, strictly increasing, the last
// always text.size(); no chunk ends inside a joined sequence.
std::vector<uint64_t> chunkEnds(const std::u32string &text, uint64_t n);

// Where chunkEnds may end a chunk, told code point by code point, so that a
// text too large to decode at once is cut exactly as chunkEnds cuts it.
class CutScanner {
public:
    // Takes the next code point of the text; true when a chunk may end
    // just before it (never before the first).
    bool mayCutBefore(char32_t c);

private:
    bool started_ = false;
    char32_t before_ = 0;
    // The run of regional indicators that ends with before_.
    uint64_t indicators_ = 0;
};

// 64-bit FNV-1a of the code points at [from, from + count), each fed as four
// little-endian bytes.
uint64_t markOf(const std::u32string &text, uint64_t from, uint64_t count);

// markOf of the next `count` code points of the reader, fewer where the text
// ends, read without decoding them into a string; the reader moves past
// them. `hash` is the mark of the code points before them, if any: marks
// go on from where they stand.
uint64_t markOfUtf8(Utf8Reader &reader, uint64_t count,
                    uint64_t hash = 0xcbf29ce484222325ULL);

// Class of the text before ("unknown", "none", "open", "sentence") and after
// ("unknown", "none", "text", "word") the cursor or selection, on its line.
// `wellFormed` as for Utf8Reader.
std::pair<std::string, std::string> aroundOf(bool valid, std::string_view text,
                                             uint32_t cursor, uint32_t anchor,
                                             bool wellFormed = false);

} // namespace vestrel

#endif // VESTREL_CORE_TEXTRULES_H
