// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "processinfo.h"

#include <fstream>

namespace vestrelctl {
namespace {

// Reads what /proc says about a process by PID; neither reader throws for a process that is gone.
std::string procPath(uint32_t pid, const char *file) {
    return "/proc/" + std::to_string(pid) + "/" + file;
}

} // namespace

std::string processName(uint32_t pid) {
    std::ifstream comm(procPath(pid, "comm"));
    std::string name;
    // A failed open makes this read fail too, which leaves the name empty.
    std::getline(comm, name);
    return name;
}

std::optional<std::map<std::string, std::string>>
processEnvironment(uint32_t pid) {
    std::ifstream environ(procPath(pid, "environ"), std::ios::binary);
    // Keeps an unreadable environment apart from an empty one, which gives an empty map.
    if (!environ) {
        return std::nullopt;
    }
    std::map<std::string, std::string> variables;
    for (std::string entry; std::getline(environ, entry, '\0');) {
        const auto equals = entry.find('=');
        // Splits at the first "=", so "XMODIFIERS=@im=fcitx" keeps "@im=fcitx" as its value.
        if (equals != std::string::npos) {
            variables.emplace(entry.substr(0, equals),
                              entry.substr(equals + 1));
        }
    }
    return variables;
}

} // namespace vestrelctl
