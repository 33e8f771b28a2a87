// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// xdotool's command line, as xdotool(1) gives it: commands chained on one
// line; type, key, keydown, keyup and sleep become steps, every other
// command is left to the real xdotool, in order.
#ifndef VESTRELCTL_TYPERS_XDOTOOL_H
#define VESTRELCTL_TYPERS_XDOTOOL_H

#include "plan.h"

#include <string>
#include <vector>

namespace vestrelctl::typers {

// `args` excludes the program name. Throws TyperError for anything it
// does not take.
std::vector<Step> readXdotool(const std::vector<std::string> &args);

} // namespace vestrelctl::typers

#endif // VESTRELCTL_TYPERS_XDOTOOL_H
