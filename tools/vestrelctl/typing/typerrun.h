// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// vestrelctl under a keystroke typer's name (xdotool, wtype, ydotool,
// dotool): that tool's command line, carried out through the addon.
#ifndef VESTRELCTL_TYPERRUN_H
#define VESTRELCTL_TYPERRUN_H

#include <string>
#include <vector>

namespace vestrelctl {

bool isTyperName(const std::string &name);

// `args` excludes the program name. Returns the exit status: 0 when
// everything arrived; otherwise one line on stderr says what arrived.
int runTyper(const std::string &tool, const std::vector<std::string> &args);

} // namespace vestrelctl

#endif // VESTRELCTL_TYPERRUN_H
