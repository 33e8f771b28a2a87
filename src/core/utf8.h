// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_UTF8_H
#define VESTREL_CORE_UTF8_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vestrel {

// Lenient decoding: every byte string has exactly one reading, one value per
// code point of valid UTF-8; malformed input never fails.
std::u32string decodeUtf8(std::string_view text);

// The code points at [from, from + count), cut at the end of the string.
std::string encodeUtf8(const std::u32string &text, uint64_t from,
                       uint64_t count);

// Class of the position just before the cursor: "unknown", "start",
// "newline", "space" or "text". `wellFormed` as for Utf8Reader.
std::string posOf(bool valid, std::string_view text, uint32_t cursor,
                  bool wellFormed = false);

// How many of the `bytes` bytes from `from` on are whole sequences (each
// lead byte followed by just the continuation bytes it asks for, no byte
// F8 to FF), read in blocks of 16 and ending where a code point starts,
// with at most `most` code points; the code points there in `points`.
// There the lenient reading is the plain one: a code point starts at
// every byte that is not a continuation byte.
size_t wholeBlocks(const char *from, size_t bytes, uint64_t most,
                   uint64_t &points);

// How many bytes from `from` on are ASCII, counted in whole blocks of 64
// and at most `most`.
size_t asciiBlocks(const char *from, size_t most);

// Reads the code points of a UTF-8 text one by one from a byte offset, as
// decodeUtf8 reads them, without decoding the text as a whole. A text known
// to be well-formed (every lead byte followed by just the continuation bytes
// it asks for, none elsewhere, and none cut short) is skipped by counting
// its lead bytes alone.
class Utf8Reader {
public:
    explicit Utf8Reader(std::string_view text, size_t at = 0,
                        bool wellFormed = false)
        : data(text.data()), size(text.size()), at(at), whole(at),
          wellFormed(wellFormed) {}

    bool atEnd() const { return at >= size; }
    size_t offset() const { return at; }
    // True when the last code point read was cut short by the end.
    bool cutShort() const { return cut; }
    // Where the stretch of whole sequences that skip has passed up to the
    // offset begins: from there on the text reads back to front as it
    // reads forwards, a code point at every byte that is not a
    // continuation byte.
    size_t wholeFrom() const { return whole; }

    // The code point at the offset, which moves past it.
    char32_t next() {
        const auto b = static_cast<unsigned char>(data[at]);
        cut = false;
        if (b < 0x80) {
            ++at;
            return b;
        }
        const size_t length = lengthOf(b);
        if (size - at < length) {
            return nextCutShort(b, length);
        }
        const auto c1 = static_cast<char32_t>(data[at + 1] & 0x3F);
        switch (length) {
        case 2:
            at += 2;
            return (b & 0x1FU) << 6 | c1;
        case 3:
            at += 3;
            return (b & 0x0FU) << 12 | c1 << 6 |
                   static_cast<char32_t>(data[at - 1] & 0x3F);
        case 4:
            at += 4;
            return (b & 0x07U) << 18 | c1 << 12 |
                   static_cast<char32_t>(data[at - 2] & 0x3F) << 6 |
                   static_cast<char32_t>(data[at - 1] & 0x3F);
        default:
            ++at;
            return b;
        }
    }

    // The next eight bytes when all are ASCII, eight code points, moving
    // past them; nullptr, not moving, otherwise.
    const char *takeAscii8() {
        if (size - at < 8 || static_cast<unsigned char>(data[at]) >= 0x80) {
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

    // Moves past ASCII bytes, one code point each, in whole blocks of 64
    // and at most `most` of them; returns how many.
    size_t takeAsciiBlocks(uint64_t most) {
        const size_t left = size - at;
        const size_t n = asciiBlocks(
            data + at, most < left ? static_cast<size_t>(most) : left);
        if (n != 0) {
            cut = false;
            at += n;
        }
        return n;
    }

    // Moves past up to `count` code points; returns how many there were.
    uint64_t skip(uint64_t count);

    // Bytes a sequence takes by its lead; a stray continuation byte or an
    // impossible lead reads as itself, one byte.
    static size_t lengthOf(unsigned char b) {
        return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 1;
    }
    static bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

private:
    // A sequence cut short by the end consumes what is left.
    char32_t nextCutShort(unsigned char b, size_t length);
    uint64_t skipWellFormed(uint64_t count);

    const char *data;
    size_t size;
    size_t at;
    size_t whole;
    bool wellFormed;
    bool cut = false;
};

} // namespace vestrel

#endif // VESTREL_CORE_UTF8_H
