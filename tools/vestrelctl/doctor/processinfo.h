// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// What /proc tells of another process on this machine.
#ifndef VESTRELCTL_PROCESSINFO_H
#define VESTRELCTL_PROCESSINFO_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vestrelctl {

// The program's name (its comm), empty when unknown.
std::string processName(uint32_t pid);

// The environment the process was started with; nothing when it cannot be
// read (gone, or another user's).
std::optional<std::map<std::string, std::string>>
processEnvironment(uint32_t pid);

} // namespace vestrelctl

#endif // VESTRELCTL_PROCESSINFO_H
