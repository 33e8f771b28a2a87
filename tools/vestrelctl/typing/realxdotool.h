// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The real xdotool, for the window commands of an xdotool command line:
// found on PATH past this program's own link of that name.
#ifndef VESTRELCTL_REALXDOTOOL_H
#define VESTRELCTL_REALXDOTOOL_H

#include <string>
#include <vector>

namespace vestrelctl {

// The path of an xdotool on PATH that is not this program; empty when
// there is none.
std::string findRealXdotool();

// Runs `xdotool` with `args`, standard input from /dev/null, and waits for
// it. Its standard output is ours when `showOutput` (it prints window ids
// when its commands come last), dropped otherwise. Returns its exit
// status; throws Failure when it cannot be started.
int runRealXdotool(const std::string &xdotool,
                   const std::vector<std::string> &args, bool showOutput);

// Window commands of `tool`'s command line, run by the real xdotool (found
// on the first call); without one they are skipped, which stderr tells.
// Throws Failure (ExitStatus::refused) when xdotool fails.
void runWindowCommands(const std::string &tool,
                       const std::vector<std::string> &args, bool showOutput);

} // namespace vestrelctl

#endif // VESTRELCTL_REALXDOTOOL_H
