// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "querymemo.h"
#include "textrules.h"
#include "utf8.h"

namespace vestrel {

// Answers from the last result while field and sight match, and otherwise computes and keeps a new
// one. The returned reference points into the memo, so a later miss overwrites what it shows.
const std::string &QueryMemo::posOf(const std::string &fieldId,
                                    const Surround &surround) {
    if (!pos.holdsFor(fieldId, surround)) {
        // Qualified, since the bare name would find this member function.
        pos.answer = vestrel::posOf(surround.valid, surround.text,
                                    surround.cursor, surround.wellFormed);
        pos.keep(fieldId, surround);
    }
    return pos.answer;
}

const std::pair<std::string, std::string> &
QueryMemo::aroundOf(const std::string &fieldId, const Surround &surround) {
    // Checked apart from `pos`, as either question may be asked alone.
    if (!around.holdsFor(fieldId, surround)) {
        around.answer =
            vestrel::aroundOf(surround.valid, surround.text, surround.cursor,
                              surround.anchor, surround.wellFormed);
        around.keep(fieldId, surround);
    }
    return around.answer;
}

} // namespace vestrel
