// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The --help texts of vestrelctl and of each of its commands.
#ifndef VESTRELCTL_HELP_H
#define VESTRELCTL_HELP_H

#include "options.h"

#include <optional>
#include <string>

namespace vestrelctl {

// None: the program's own help.
std::string helpText(std::optional<Command> command);

} // namespace vestrelctl

#endif // VESTRELCTL_HELP_H
