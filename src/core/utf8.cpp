// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "utf8.h"

namespace vestrel {

namespace {

struct Lead {
    size_t length;
    char32_t value;
};

Lead leadOf(unsigned char b) {
    if (b <= 0x7F) {
        return {1, b};
    }
    if (b >= 0xC0 && b <= 0xDF) {
        return {2, static_cast<char32_t>(b & 0x1FU)};
    }
    if (b >= 0xE0 && b <= 0xEF) {
        return {3, static_cast<char32_t>(b & 0x0FU)};
    }
    if (b >= 0xF0 && b <= 0xF7) {
        return {4, static_cast<char32_t>(b & 0x07U)};
    }
    // A stray continuation byte or an impossible lead reads as itself.
    return {1, b};
}

} // namespace

std::u32string decodeUtf8(const std::string &text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto lead = leadOf(static_cast<unsigned char>(text[i]));
        // A sequence cut short by the end consumes what is left.
        size_t end = i + lead.length;
        if (end > text.size()) {
            end = text.size();
        }
        char32_t v = lead.value;
        for (size_t j = i + 1; j < end; ++j) {
            v = (v << 6) | (static_cast<unsigned char>(text[j]) & 0x3FU);
        }
        out.push_back(v);
        i = end;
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

std::string posOf(bool valid, const std::string &text, uint32_t cursor) {
    if (!valid) {
        return "unknown";
    }
    const auto points = decodeUtf8(text);
    if (cursor > points.size()) {
        return "unknown";
    }
    if (cursor == 0) {
        return "start";
    }
    switch (points[cursor - 1]) {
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
