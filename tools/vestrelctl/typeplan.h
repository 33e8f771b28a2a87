// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// How `type` splits a text into Commit requests the addon accepts: none
// larger than the addon's text limit, and none paced for longer than one
// job may last. Cuts fall only where the addon's own chunk 1 would cut, so
// a character never straddles two requests.
#ifndef VESTRELCTL_TYPEPLAN_H
#define VESTRELCTL_TYPEPLAN_H

#include <cstdint>
#include <string>
#include <vector>

namespace vestrelctl {

// Code points [from, to) of the decoded text.
struct TypePiece {
    uint64_t from = 0;
    uint64_t to = 0;
};

// The pieces of `text` in order, covering it exactly. `pauseMs` 0: each
// piece goes in at once; otherwise each is one paced job of chunk 1 with
// that pause.
std::vector<TypePiece> typePieces(const std::u32string &text, int32_t pauseMs);

// The pause for a typer's --delay: 0 (at once) stays 0, anything else is
// at least the addon's shortest pause.
int32_t pauseForDelay(int32_t delayMs);

} // namespace vestrelctl

#endif // VESTRELCTL_TYPEPLAN_H
