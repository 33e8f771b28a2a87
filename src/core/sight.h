// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_SIGHT_H
#define VESTREL_CORE_SIGHT_H

#include "port.h"

#include <cstddef>
#include <cstdint>

namespace vestrel {

// How a field's surrounding text stood when it was read: enough to tell,
// without reading it again, that a later one is the same text.
struct Sight {
    uint64_t revision = 0;
    bool valid = false;
    size_t size = 0;
    uint32_t cursor = 0;
    uint32_t anchor = 0;
};

inline Sight sightOf(const Surround &surround) {
    return {surround.revision, surround.valid, surround.text.size(),
            surround.cursor, surround.anchor};
}

// Whether `surround` of the same field shows the text seen: the host's
// revision has not moved and nothing it does not count (a deletion by an
// engine) has changed the size, the cursor or the anchor.
inline bool sameText(const Sight &seen, const Surround &surround) {
    return seen.revision != 0 && seen.revision == surround.revision &&
           seen.valid == surround.valid && seen.size == surround.text.size() &&
           seen.cursor == surround.cursor && seen.anchor == surround.anchor;
}

} // namespace vestrel

#endif // VESTREL_CORE_SIGHT_H
