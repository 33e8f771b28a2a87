// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_QUERYMEMO_H
#define VESTREL_CORE_QUERYMEMO_H

#include "port.h"
#include "sight.h"

#include <string>
#include <utility>

namespace vestrel {

// posOf and aroundOf of a field's surrounding text, answered again without
// reading the text while the host tells that it is the one last asked of:
// a companion asks both before every insertion, and a long text takes a
// scan up to the cursor each time.
class QueryMemo {
public:
    const std::string &posOf(const std::string &fieldId,
                             const Surround &surround);
    const std::pair<std::string, std::string> &
    aroundOf(const std::string &fieldId, const Surround &surround);

private:
    template <typename Answer> struct Remembered {
        std::string fieldId;
        Sight sight;
        Answer answer;

        bool holdsFor(const std::string &id, const Surround &surround) const {
            return sameText(sight, surround) && fieldId == id;
        }
        void keep(const std::string &id, const Surround &surround) {
            fieldId = id;
            sight = sightOf(surround);
        }
    };

    Remembered<std::string> pos;
    Remembered<std::pair<std::string, std::string>> around;
};

} // namespace vestrel

#endif // VESTREL_CORE_QUERYMEMO_H
