// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The commands of vestrelctl, run against the addon over the bus.
#ifndef VESTRELCTL_COMMANDS_H
#define VESTRELCTL_COMMANDS_H

#include "options.h"

namespace vestrelctl {

// Prints the results on stdout. Returns on success; throws Failure for
// anything else, a refusal of the addon included, after printing what the
// addon answered.
void runCommand(const Options &options);

} // namespace vestrelctl

#endif // VESTRELCTL_COMMANDS_H
