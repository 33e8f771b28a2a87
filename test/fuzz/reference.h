// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Plain, slow restatements of the text rules, written apart from the core so
// that the fuzz targets compare two readings of the same rules.
#ifndef VESTREL_FUZZ_REFERENCE_H
#define VESTREL_FUZZ_REFERENCE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vestrel::reference {

std::u32string decode(std::string_view bytes);
std::string encode(const std::u32string &points);

// Strict UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool wellFormed(const std::string &bytes);

std::string posOf(bool valid, const std::string &text, uint64_t cursor);

bool clings(char32_t c);
// Whether a text may be cut between the code points at e - 1 and e, for
// every e from 0 to the length (0 and the length never).
std::vector<bool> cuts(const std::u32string &text);
std::vector<uint64_t> chunkEnds(const std::u32string &text, uint64_t n);

std::pair<std::string, std::string>
aroundOf(bool valid, const std::string &text, uint64_t cursor, uint64_t anchor);

// What an undo ticket remembers, kept as the code points themselves.
struct Insertion {
    std::u32string before; // the field's code points before the insertion
    std::u32string text;   // the inserted code points
};

// The same placement codes as the core's, from the code points.
int32_t placement(const Insertion &insertion, bool valid, std::string_view text,
                  uint64_t cursor, uint64_t anchor);

} // namespace vestrel::reference

#endif // VESTREL_FUZZ_REFERENCE_H
