// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// fcitx5's own account of its input contexts (Controller1.DebugInfo), read
// line by line: which programs reached it, through which frontend.
#ifndef VESTRELCTL_DEBUGINFO_H
#define VESTRELCTL_DEBUGINFO_H

#include <string>
#include <vector>

namespace vestrelctl {

struct DaemonContext {
    std::string program; // empty when the frontend names none
    std::string frontend;
    bool focused = false;

    bool operator==(const DaemonContext &) const = default;
};

// The input contexts listed in `info`, in its order; lines of another
// shape are skipped.
std::vector<DaemonContext> daemonContexts(const std::string &info);

} // namespace vestrelctl

#endif // VESTRELCTL_DEBUGINFO_H
