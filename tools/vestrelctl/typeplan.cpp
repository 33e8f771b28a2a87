// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "typeplan.h"

#include "requestlimits.h"
#include "textrules.h"

#include <algorithm>

namespace vestrelctl {
namespace {

uint64_t utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

} // namespace

int32_t pauseForDelay(int32_t delayMs) {
    return delayMs == 0 ? 0 : std::max(delayMs, vestrel::minPauseMs);
}

std::vector<TypePiece> typePieces(const std::u32string &text, int32_t pauseMs) {
    std::vector<TypePiece> pieces;
    if (text.empty()) {
        return pieces;
    }
    // A job of n chunks lasts (n - 1) pauses.
    const uint64_t chunksPerJob =
        pauseMs > 0 ? uint64_t(vestrel::maxJobMs / pauseMs) + 1 : UINT64_MAX;
    TypePiece piece;
    uint64_t bytes = 0;
    uint64_t chunks = 0;
    uint64_t at = 0;
    for (const uint64_t end : vestrel::chunkEnds(text, 1)) {
        uint64_t size = 0;
        for (uint64_t i = at; i < end; ++i) {
            size += utf8Length(text[i]);
        }
        if (chunks > 0 &&
            (chunks == chunksPerJob || bytes + size > vestrel::maxTextBytes)) {
            pieces.push_back(piece);
            piece.from = at;
            bytes = 0;
            chunks = 0;
        }
        // A single character beyond the limit (a base with a huge run of
        // marks) is cut between code points: splitting it beats losing it.
        for (uint64_t i = at; i < end; ++i) {
            const uint64_t length = utf8Length(text[i]);
            if (bytes + length > vestrel::maxTextBytes) {
                piece.to = i;
                pieces.push_back(piece);
                piece.from = i;
                bytes = 0;
            }
            bytes += length;
        }
        piece.to = end;
        ++chunks;
        at = end;
    }
    pieces.push_back(piece);
    return pieces;
}

} // namespace vestrelctl
