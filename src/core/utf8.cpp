// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "utf8.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vestrel {

namespace {

#ifdef __SSE2__
// Widens 16 ASCII bytes to code points; false, writing nothing, when one of
// them is not ASCII.
bool widenAscii16(const char *in, char32_t *out) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    if (_mm_movemask_epi8(bytes) != 0) {
        return false;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    auto *to = reinterpret_cast<__m128i *>(out);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
    return true;
}
#else
bool asciiWord(const char *p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof(word));
    return (word & 0x8080808080808080ULL) == 0;
}

bool widenAscii16(const char *in, char32_t *out) {
    if (!asciiWord(in) || !asciiWord(in + 8)) {
        return false;
    }
    for (int k = 0; k < 16; ++k) {
        out[k] = static_cast<unsigned char>(in[k]);
    }
    return true;
}
#endif

} // namespace

size_t asciiBlocks(const char *from, size_t most) {
    size_t n = 0;
    for (; most - n >= 64; n += 64) {
#ifdef __SSE2__
        const auto *blocks = reinterpret_cast<const __m128i *>(from + n);
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_loadu_si128(blocks), _mm_loadu_si128(blocks + 1)),
            _mm_or_si128(_mm_loadu_si128(blocks + 2),
                         _mm_loadu_si128(blocks + 3)));
        if (_mm_movemask_epi8(any) != 0) {
            break;
        }
#else
        uint64_t words[8];
        std::memcpy(words, from + n, sizeof(words));
        uint64_t any = 0;
        for (uint64_t word : words) {
            any |= word;
        }
        if ((any & 0x8080808080808080ULL) != 0) {
            break;
        }
#endif
    }
    return n;
}

#ifdef __SSE2__
// Every lead byte is followed by just the continuation bytes it asks for,
// so the lenient reading is the plain one; bytes F8 to FF stand alone.
uint32_t wholeBlockStarts(const char *block, size_t &length) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(block));
    length = 16;
    if (_mm_movemask_epi8(bytes) == 0) {
        return 0xFFFF;
    }
    auto below = [&bytes](int8_t limit) {
        return static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(limit))));
    };
    // Signed: 80..BF is -128..-65, C0..DF -64..-33, E0..EF -32..-17,
    // F0..F7 -16..-9.
    const uint32_t continuation = below(-64);
    const uint32_t upTo2 = below(-32);
    const uint32_t upTo3 = below(-16);
    const uint32_t upTo4 = below(-8);
    const uint32_t lead2 = upTo2 & ~continuation;
    const uint32_t lead3 = upTo3 & ~upTo2;
    const uint32_t lead4 = upTo4 & ~upTo3;
    const uint32_t wanted =
        (lead2 | lead3 | lead4) << 1 | (lead3 | lead4) << 2 | lead4 << 3;
    if ((wanted & 0xFFFF) != continuation) {
        return 0;
    }
    uint32_t starts = ~continuation & 0xFFFF;
    if (wanted > 0xFFFF) {
        // The last sequence runs on past the block: leave it out.
        length = static_cast<size_t>(31 - __builtin_clz(starts));
        starts &= (1U << length) - 1;
    }
    return starts;
}
#else
uint32_t wholeBlockStarts(const char *, size_t &) {
    return 0;
}
#endif

char32_t Utf8Reader::nextCutShort(unsigned char b, size_t length) {
    cut = true;
    char32_t v = b & (0x7FU >> length);
    for (++at; at < size; ++at) {
        v = (v << 6) | (static_cast<unsigned char>(data[at]) & 0x3FU);
    }
    return v;
}

uint64_t Utf8Reader::skip(uint64_t count) {
    uint64_t done = 0;
    while (done < count && at < size) {
        if (const size_t ascii = takeAsciiBlocks(count - done)) {
            done += ascii;
            continue;
        }
        uint32_t starts;
        if (count - done >= 16 && takeWhole16(starts)) {
            done += bitsIn(starts);
            continue;
        }
        const size_t end = at + lengthOf(static_cast<unsigned char>(data[at]));
        cut = end > size;
        at = cut ? size : end;
        ++done;
    }
    return done;
}

std::u32string decodeUtf8(const std::string &text) {
    std::u32string out(text.size(), U'\0');
    char32_t *to = out.data();
    const char *data = text.data();
    const size_t size = text.size();
    size_t at = 0;
    // Whole sequences first, with no end in sight; the last three bytes,
    // where a sequence may be cut short, go through the reader.
    while (size - at >= 4) {
        const auto b = static_cast<unsigned char>(data[at]);
        if (b < 0x80) {
            if (size - at >= 16 && widenAscii16(data + at, to)) {
                at += 16;
                to += 16;
            } else {
                *to++ = b;
                ++at;
            }
            continue;
        }
        const auto c1 = static_cast<char32_t>(data[at + 1] & 0x3F);
        const auto c2 = static_cast<char32_t>(data[at + 2] & 0x3F);
        switch (Utf8Reader::lengthOf(b)) {
        case 2:
            *to++ = (b & 0x1FU) << 6 | c1;
            at += 2;
            break;
        case 3:
            *to++ = (b & 0x0FU) << 12 | c1 << 6 | c2;
            at += 3;
            break;
        case 4:
            *to++ = (b & 0x07U) << 18 | c1 << 12 | c2 << 6 |
                    static_cast<char32_t>(data[at + 3] & 0x3F);
            at += 4;
            break;
        default:
            *to++ = b;
            ++at;
            break;
        }
    }
    Utf8Reader reader(text, at);
    while (!reader.atEnd()) {
        *to++ = reader.next();
    }
    out.resize(static_cast<size_t>(to - out.data()));
    return out;
}

std::string encodeUtf8(const std::u32string &text, uint64_t from,
                       uint64_t count) {
    std::string out;
    if (from >= text.size()) {
        return out;
    }
    const uint64_t end =
        count < text.size() - from ? from + count : text.size();
    for (uint64_t i = from; i < end; ++i) {
        const uint32_t c = text[i];
        if (c <= 0x7F) {
            out.push_back(static_cast<char>(c));
        } else if (c <= 0x7FF) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c <= 0xFFFF) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>((0xF0 | (c >> 18)) & 0xFF));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string posOf(bool valid, const std::string &text, uint32_t cursor) {
    if (!valid) {
        return "unknown";
    }
    if (cursor == 0) {
        return "start";
    }
    Utf8Reader reader(text);
    if (reader.skip(cursor - 1) != cursor - 1 || reader.atEnd()) {
        return "unknown";
    }
    switch (reader.next()) {
    case 0x000A:
    case 0x000D:
    case 0x2028:
    case 0x2029:
        return "newline";
    case 0x0020:
    case 0x0009:
    case 0x00A0:
    case 0x202F:
    case 0x3000:
        return "space";
    default:
        return "text";
    }
}

} // namespace vestrel
