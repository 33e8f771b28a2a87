// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "utf8.h"

#include <algorithm>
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

// Decodes four two-byte sequences in a row (Cyrillic, Greek, Hebrew,
// Arabic) from eight bytes; false, writing nothing, unless every other byte
// from the first leads a two-byte sequence. What follows a lead is taken as
// its second byte whatever it is, as the reader takes it.
bool decodeTwoByte8(const char *in, char32_t *out) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t word;
    std::memcpy(&word, in, sizeof(word));
    if ((word & 0x00E000E000E000E0ULL) != 0x00C000C000C000C0ULL) {
        return false;
    }
    for (int k = 0; k < 4; ++k) {
        const auto pair = static_cast<uint32_t>(word >> (16 * k));
        out[k] = (pair & 0x1FU) << 6 | (pair >> 8 & 0x3FU);
    }
    return true;
#else
    (void)in;
    (void)out;
    return false;
#endif
}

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
namespace {

__m128i continuationsOf(__m128i block) {
    return _mm_cmplt_epi8(block, _mm_set1_epi8(-64));
}

// The sum of the byte lanes.
uint64_t sumOf(__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<uint64_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<uint64_t>(_mm_extract_epi16(sums, 4));
}

// Bytes of a block whose top bits are all those of `bits`.
__m128i atLeast(__m128i bytes, char bits) {
    const __m128i top = _mm_set1_epi8(bits);
    return _mm_cmpeq_epi8(_mm_and_si128(bytes, top), top);
}

// The bytes of a block that break the plain reading: a continuation byte
// where none is asked for or another byte where one is, and bytes F8 to
// FF. `back1` to `back3` are the block's bytes moved on by one to three,
// the bytes before it coming in.
int mismatches(__m128i block, __m128i back1, __m128i back2, __m128i back3) {
    const __m128i continuations = continuationsOf(block);
    const __m128i asked = _mm_or_si128(
        _mm_or_si128(atLeast(back1, '\xC0'), atLeast(back2, '\xE0')),
        atLeast(back3, '\xF0'));
    return _mm_movemask_epi8(_mm_or_si128(_mm_xor_si128(continuations, asked),
                                          atLeast(block, '\xF8')));
}

// The bytes at 13 to 15 whose sequences run on past the block.
int runningOn(__m128i block) {
    return (_mm_movemask_epi8(atLeast(block, '\xC0')) & 0x8000) |
           (_mm_movemask_epi8(atLeast(block, '\xE0')) & 0xC000) |
           (_mm_movemask_epi8(atLeast(block, '\xF0')) & 0xE000);
}

} // namespace

size_t wholeBlocks(const char *from, size_t bytes, uint64_t most,
                   uint64_t &points) {
    points = 0;
    if (bytes < 16 || most < 16) {
        return 0;
    }
    auto load = [from](size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + at));
    };
    // Nothing before the first block asks for a continuation byte.
    __m128i last = load(0);
    if (mismatches(last, _mm_slli_si128(last, 1), _mm_slli_si128(last, 2),
                   _mm_slli_si128(last, 3)) != 0) {
        return 0;
    }
    size_t n = 16;
    // Continuation bytes counted by lanes, up to 255 blocks a round; every
    // block holds at most 16 code points, so `most` is never passed.
    __m128i counts = _mm_sub_epi8(_mm_setzero_si128(), continuationsOf(last));
    uint64_t continuations = 0;
    uint64_t left = (most - 16) / 16;
    for (bool broken = false; !broken;) {
        const uint64_t round =
            std::min<uint64_t>({(bytes - n) / 16, left, 254});
        for (uint64_t k = 0; k < round && !broken; ++k) {
            const __m128i block = load(n);
            broken =
                mismatches(block, load(n - 1), load(n - 2), load(n - 3)) != 0;
            if (!broken) {
                counts = _mm_sub_epi8(counts, continuationsOf(block));
                last = block;
                n += 16;
                --left;
            }
        }
        continuations += sumOf(counts);
        counts = _mm_setzero_si128();
        broken = broken || round == 0;
    }
    points = n - continuations;
    // The last sequence may run on past the blocks: leave it out.
    if (const int on = runningOn(last)) {
        n -= 16 - __builtin_ctz(static_cast<unsigned>(on));
        --points;
    }
    return n;
}
#else
size_t wholeBlocks(const char *, size_t, uint64_t, uint64_t &points) {
    points = 0;
    return 0;
}
#endif

namespace {

// How many bytes from `from` on, of `bytes`, are not continuation bytes:
// in well-formed UTF-8, how many code points start there.
uint64_t leadBytes(const char *from, size_t bytes) {
    uint64_t leads = bytes;
    size_t n = 0;
#ifdef __SSE2__
    // Continuation bytes counted by lanes, four blocks a step, each lane
    // growing by at most four a step: 63 steps a round.
    auto continuationsAt = [from](size_t at) {
        return continuationsOf(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + at)));
    };
    while (bytes - n >= 64) {
        const size_t end = n + std::min<size_t>((bytes - n) / 64, 63) * 64;
        __m128i counts = _mm_setzero_si128();
        for (; n < end; n += 64) {
            counts = _mm_sub_epi8(
                counts, _mm_add_epi8(_mm_add_epi8(continuationsAt(n),
                                                  continuationsAt(n + 16)),
                                     _mm_add_epi8(continuationsAt(n + 32),
                                                  continuationsAt(n + 48))));
        }
        leads -= sumOf(counts);
    }
#endif
    for (; n < bytes; ++n) {
        leads -= Utf8Reader::continuation(static_cast<unsigned char>(from[n]));
    }
    return leads;
}

} // namespace

char32_t Utf8Reader::nextCutShort(unsigned char b, size_t length) {
    cut = true;
    char32_t v = b & (0x7FU >> length);
    for (++at; at < size; ++at) {
        v = (v << 6) | (static_cast<unsigned char>(data[at]) & 0x3FU);
    }
    return v;
}

uint64_t Utf8Reader::skipWellFormed(uint64_t count) {
    cut = false;
    uint64_t done = 0;
    // No code point is shorter than a byte, so the next `count - done`
    // bytes never start more code points than are still to skip.
    for (;;) {
        const size_t span = std::min<uint64_t>(count - done, size - at);
        if (span < 64) {
            break;
        }
        done += leadBytes(data + at, span);
        at += span;
    }
    // The rest up to the code point after the last one skipped.
    for (; at < size; ++at) {
        if (!continuation(static_cast<unsigned char>(data[at]))) {
            if (done == count) {
                break;
            }
            ++done;
        }
    }
    return done;
}

uint64_t Utf8Reader::skip(uint64_t count) {
    if (wellFormed) {
        return skipWellFormed(count);
    }
    uint64_t done = 0;
    while (done < count && at < size) {
        if (const size_t ascii = takeAsciiBlocks(count - done)) {
            done += ascii;
            continue;
        }
        uint64_t points = 0;
        if (const size_t n =
                wholeBlocks(data + at, size - at, count - done, points)) {
            cut = false;
            at += n;
            done += points;
            continue;
        }
        const size_t length = lengthOf(static_cast<unsigned char>(data[at]));
        const size_t end = at + length;
        cut = end > size;
        bool asked = !continuation(static_cast<unsigned char>(data[at]));
        for (size_t k = at + 1; asked && k < end && k < size; ++k) {
            asked = continuation(static_cast<unsigned char>(data[k]));
        }
        at = cut ? size : end;
        if (cut || !asked) {
            whole = at;
        }
        ++done;
    }
    return done;
}

std::u32string decodeUtf8(std::string_view text) {
    // Reserved, not filled: the output is written once, a piece at a time
    // through a small buffer.
    std::u32string out;
    out.reserve(text.size());
    char32_t piece[256 + 16];
    const char *data = text.data();
    const size_t size = text.size();
    size_t at = 0;
    // Whole sequences first, with no end in sight; the last three bytes,
    // where a sequence may be cut short, go through the reader.
    while (size - at >= 4) {
        char32_t *to = piece;
        while (size - at >= 4 && to - piece <= 256) {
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
            const size_t length = Utf8Reader::lengthOf(b);
            if (length == 2 && size - at >= 8 &&
                decodeTwoByte8(data + at, to)) {
                at += 8;
                to += 4;
                continue;
            }
            const auto c1 = static_cast<char32_t>(data[at + 1] & 0x3F);
            const auto c2 = static_cast<char32_t>(data[at + 2] & 0x3F);
            switch (length) {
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
        out.append(piece, static_cast<size_t>(to - piece));
    }
    Utf8Reader reader(text, at);
    while (!reader.atEnd()) {
        out.push_back(reader.next());
    }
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

std::string posOf(bool valid, std::string_view text, uint32_t cursor,
                  bool wellFormed) {
    if (!valid) {
        return "unknown";
    }
    if (cursor == 0) {
        return "start";
    }
    Utf8Reader reader(text, 0, wellFormed);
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
