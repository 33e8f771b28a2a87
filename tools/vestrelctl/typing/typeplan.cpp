// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "typeplan.h"

#include "requestlimits.h"
#include "textrules.h"
#include "utf8.h"

#include <algorithm>

namespace vestrelctl {
namespace {

// Gathers the characters of a text, the stretches between two places where
// chunk 1 may cut, into pieces.
class Pieces {
public:
    Pieces(const std::string &text, uint64_t charactersPerPiece)
        : text_(text), charactersPerPiece_(charactersPerPiece) {}

    // The character at bytes [from, to), its first code point `first`.
    void add(size_t from, size_t to, uint64_t first) {
        if (characters_ > 0 && (characters_ == charactersPerPiece_ ||
                                bytes_ + (to - from) > vestrel::maxTextBytes)) {
            cut(from, first);
        }
        if (bytes_ + (to - from) <= vestrel::maxTextBytes) {
            bytes_ += to - from;
        } else {
            addOversized(from, to, first);
        }
        ++characters_;
    }

    // The pieces, the last one ending at `points`, the text's code points.
    std::vector<TypePiece> finish(uint64_t points) {
        if (points > 0) {
            cut(text_.size(), points);
        }
        return std::move(pieces_);
    }

private:
    // A single character beyond the limit (a base with a huge run of
    // marks) is cut between code points: splitting it beats losing it.
    void addOversized(size_t from, size_t to, uint64_t first) {
        vestrel::Utf8Reader reader(text_, from);
        for (uint64_t point = first; reader.offset() < to; ++point) {
            const size_t at = reader.offset();
            reader.next();
            const size_t length = reader.offset() - at;
            if (bytes_ + length > vestrel::maxTextBytes) {
                cut(at, point);
            }
            bytes_ += length;
        }
    }

    // Ends the piece at byte `at`, code point `point`; the next begins
    // there.
    void cut(size_t at, uint64_t point) {
        pieces_.push_back({from_, at, before_, point - before_});
        from_ = at;
        before_ = point;
        bytes_ = 0;
        characters_ = 0;
    }

    const std::string &text_;
    const uint64_t charactersPerPiece_;
    std::vector<TypePiece> pieces_;
    size_t from_ = 0;
    uint64_t before_ = 0;
    size_t bytes_ = 0;
    uint64_t characters_ = 0;
};

} // namespace

int32_t pauseForDelay(int32_t delayMs) {
    return delayMs == 0 ? 0 : std::max(delayMs, vestrel::minPauseMs);
}

std::vector<TypePiece> typePieces(const std::string &text, int32_t pauseMs) {
    // A job of n chunks lasts (n - 1) pauses.
    Pieces pieces(text, pauseMs > 0 ? uint64_t(vestrel::maxJobMs / pauseMs) + 1
                                    : UINT64_MAX);
    vestrel::Utf8Reader reader(text);
    vestrel::CutScanner cuts;
    size_t character = 0;
    uint64_t first = 0;
    uint64_t point = 0;
    for (; !reader.atEnd(); ++point) {
        const size_t at = reader.offset();
        if (cuts.mayCutBefore(reader.next())) {
            pieces.add(character, at, first);
            character = at;
            first = point;
        }
    }
    if (point > 0) {
        pieces.add(character, text.size(), first);
    }
    return pieces.finish(point);
}

} // namespace vestrelctl
