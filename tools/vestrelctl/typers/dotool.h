// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// dotool's line language, read one line at a time as dotool reads its
// standard input: the keys held down and the delays carry over from line
// to line.
#ifndef VESTRELCTL_TYPERS_DOTOOL_H
#define VESTRELCTL_TYPERS_DOTOOL_H

#include "plan.h"

#include <optional>
#include <string>
#include <vector>

namespace vestrelctl::typers {

class DotoolReader {
public:
    // The steps of one line, without its line feed. Throws TyperError for
    // a line dotool would report and skip; the line then changes nothing.
    std::vector<Step> line(const std::string &line);

private:
    std::vector<Key> chord(const std::string &text) const;
    // What the line's own delays and holds add up to: dotool's defaults
    // are dropped, so text and keys go at once until a line asks for
    // pacing.
    static int64_t sum(const std::optional<int64_t> &delay,
                       const std::optional<int64_t> &hold);

    PlanBuilder plan_;
    std::optional<int64_t> keyDelay_;
    std::optional<int64_t> keyHold_;
    std::optional<int64_t> typeDelay_;
    std::optional<int64_t> typeHold_;
};

} // namespace vestrelctl::typers

#endif // VESTRELCTL_TYPERS_DOTOOL_H
