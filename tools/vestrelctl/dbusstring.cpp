// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "dbusstring.h"

namespace vestrelctl {
namespace {

// Walks a text one code point at a time to find the first that cannot travel as a D-Bus string. In
// firstBadByte() the lead byte sets the length, the first payload bits and the smallest value that
// length may carry; each continuation byte adds six bits, and the finished value is then tested
// against the forbidden ranges. The offset returned is the lead byte's, even where a later byte is
// at fault.
bool continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// sd-bus refuses these even though they are well-formed UTF-8.
bool noncharacter(char32_t point) {
    // The mask ignores the lowest bit and the plane, so U+1FFFE and U+1FFFF match just as U+FFFE
    // and U+FFFF do.
    return (point >= 0xFDD0 && point <= 0xFDEF) || (point & 0xFFFE) == 0xFFFE;
}

} // namespace

std::optional<size_t> firstBadByte(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead == 0) {
            return at;
        }
        size_t length = 1;
        char32_t point = lead;
        char32_t smallest = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07;
            smallest = 0x10000;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0F;
            smallest = 0x800;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1F;
            smallest = 0x80;
        } else if (lead >= 0x80) {
            // Stray continuation bytes (80 to BF), C0 and C1, which could only start overlong
            // forms, and F5 to FF.
            return at;
        }
        if (at + length > text.size()) {
            return at;
        }
        for (size_t i = 1; i < length; ++i) {
            const auto byte = static_cast<unsigned char>(text[at + i]);
            if (!continuation(byte)) {
                return at;
            }
            point = (point << 6) | (byte & 0x3F);
        }
        // E0 80 AF decodes to 0x2F, below the 0x800 that three bytes must reach, so it is refused
        // as overlong.
        if (point < smallest || point > 0x10FFFF ||
            (point >= 0xD800 && point <= 0xDFFF) || noncharacter(point)) {
            return at;
        }
        at += length;
    }
    return std::nullopt;
}

} // namespace vestrelctl
