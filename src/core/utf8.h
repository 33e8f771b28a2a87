// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_UTF8_H
#define VESTREL_CORE_UTF8_H

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Reads the code points of a UTF-8 text one by one from a byte offset, as
// decodeUtf8 reads them, without decoding the text as a whole.
class Utf8Reader {
public:
    explicit Utf8Reader(const std::string &text, size_t at = 0)
        : data(text.data()), size(text.size()), at(at) {}

    bool atEnd() const { return at >= size; }
    size_t offset() const { return at; }
    // True when the last code point read was cut short by the end.
    bool cutShort() const { return cut; }

    // The code point at the offset, which moves past it.
    char32_t next() {
        const auto b = static_cast<unsigned char>(data[at]);
        cut = false;
        if (b < 0x80) {
            ++at;
            return b;
        }
        const size_t length = lengthOf(b);
        // A sequence cut short by the end consumes what is left.
        size_t end = at + length;
        if (end > size) {
            cut = true;
            end = size;
        }
        char32_t v = b & leadMask(length);
        for (size_t j = at + 1; j < end; ++j) {
            v = (v << 6) | (static_cast<unsigned char>(data[j]) & 0x3FU);
        }
        at = end;
        return v;
    }

    // The next eight bytes when all are ASCII, eight code points, moving
    // past them; nullptr, not moving, otherwise.
    const char *takeAscii8() {
        if (size - at < 8) {
            return nullptr;
        }
        uint64_t word;
        std::memcpy(&word, data + at, sizeof(word));
        if ((word & 0x8080808080808080ULL) != 0) {
            return nullptr;
        }
        cut = false;
        at += 8;
        return data + at - 8;
    }

    // Moves past up to `count` code points; returns how many there were.
    uint64_t skip(uint64_t count);

    // Bytes a sequence takes by its lead; a stray continuation byte or an
    // impossible lead reads as itself, one byte.
    static size_t lengthOf(unsigned char b) {
        return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 1;
    }

private:
    static char32_t leadMask(size_t length) {
        return length == 1 ? 0xFF : 0x7FU >> length;
    }

    const char *data;
    size_t size;
    size_t at;
    bool cut = false;
};

} // namespace vestrel

#endif // VESTREL_CORE_UTF8_H
