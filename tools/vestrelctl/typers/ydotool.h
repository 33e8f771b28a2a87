// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// ydotool's `type` and `key` in both of its generations: 1.x (key by Linux
// input event codes, CODE:STATE) and Debian's 0.1.8 (key by names, a wait
// before typing). A command line that could only be one of them is read as
// that one; one that mixes them is refused.
#ifndef VESTRELCTL_TYPERS_YDOTOOL_H
#define VESTRELCTL_TYPERS_YDOTOOL_H

#include "plan.h"

#include <string>
#include <vector>

namespace vestrelctl::typers {

// `args` excludes the program name. Throws TyperError for anything it
// does not take.
std::vector<Step> readYdotool(const std::vector<std::string> &args);

} // namespace vestrelctl::typers

#endif // VESTRELCTL_TYPERS_YDOTOOL_H
