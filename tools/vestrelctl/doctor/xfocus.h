// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Which process owns the window that has the X input focus, for telling
// a program that never reached fcitx5 from no program at all.
#ifndef VESTRELCTL_XFOCUS_H
#define VESTRELCTL_XFOCUS_H

#include <cstdint>
#include <optional>

namespace vestrelctl {

// The _NET_WM_PID of the focused window or of its nearest ancestor that
// has one, on the display of DISPLAY. Nothing when there is no display, no
// window has the focus, no window names its process, or the process runs
// on another machine (WM_CLIENT_MACHINE), where the PID means nothing here.
std::optional<uint32_t> focusedWindowPid();

} // namespace vestrelctl

#endif // VESTRELCTL_XFOCUS_H
