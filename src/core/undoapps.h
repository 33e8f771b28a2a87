// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_UNDOAPPS_H
#define VESTREL_CORE_UNDOAPPS_H

#include <string>

namespace vestrel {

// An empty display or one beginning with "x11:".
bool x11Display(const std::string &display);

// A display beginning with "wayland:".
bool waylandDisplay(const std::string &display);

// Whether insertions into this program on this display keep an undo ticket:
// a fixed table of applications.
bool undoField(const std::string &program, const std::string &display);

} // namespace vestrel

#endif // VESTREL_CORE_UNDOAPPS_H
