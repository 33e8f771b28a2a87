// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_UTF8_H
#define VESTREL_CORE_UTF8_H

#include <cstdint>
#include <string>

namespace vestrel {

// Lenient decoding: every byte string has exactly one reading, one value per
// code point of valid UTF-8; malformed input never fails.
std::u32string decodeUtf8(const std::string &text);

// The code points at [from, from + count), cut at the end of the string.
std::string encodeUtf8(const std::u32string &text, uint64_t from,
                       uint64_t count);

// Class of the position just before the cursor: "unknown", "start",
// "newline", "space" or "text".
std::string posOf(bool valid, const std::string &text, uint32_t cursor);

} // namespace vestrel

#endif // VESTREL_CORE_UTF8_H
