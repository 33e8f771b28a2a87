// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// How `type` splits a text into Commit requests the addon accepts: none
// larger than the addon's text limit, and none paced for longer than one
// job may last. Cuts fall only where the addon's own chunk 1 would cut, so
// a character never straddles two requests.
#ifndef VESTRELCTL_TYPEPLAN_H
#define VESTRELCTL_TYPEPLAN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vestrelctl {

struct TypePiece {
    // Bytes [from, to) of the text.
    size_t from = 0;
    size_t to = 0;
    // The code points before the piece, and in it.
    uint64_t before = 0;
    uint64_t length = 0;
};

// The pieces of the UTF-8 `text` in order, covering it exactly, planned in
// one pass over the bytes with nothing kept per code point: a text of
// hundreds of megabytes costs little more than itself. `pauseMs` 0: each
// piece goes in at once; otherwise each is one paced job of chunk 1 with
// that pause.
std::vector<TypePiece> typePieces(const std::string &text, int32_t pauseMs);

// The pause for a typer's --delay: 0 (at once) stays 0, anything else is
// at least the addon's shortest pause.
int32_t pauseForDelay(int32_t delayMs);

} // namespace vestrelctl

#endif // VESTRELCTL_TYPEPLAN_H
