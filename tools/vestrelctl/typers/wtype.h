// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// wtype's command line, as wtype(1) gives it: texts and options taken left
// to right, "--" making the rest text.
#ifndef VESTRELCTL_TYPERS_WTYPE_H
#define VESTRELCTL_TYPERS_WTYPE_H

#include "plan.h"

#include <string>
#include <vector>

namespace vestrelctl::typers {

// `args` excludes the program name. Throws TyperError for anything it
// does not take.
std::vector<Step> readWtype(const std::vector<std::string> &args);

} // namespace vestrelctl::typers

#endif // VESTRELCTL_TYPERS_WTYPE_H
