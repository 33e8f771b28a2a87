// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "debuginfo.h"

#include <sstream>

namespace vestrelctl {
namespace {

// A context's line: "  IC [UUID] program:NAME frontend:NAME [cap:HEX]
// focus:0|1". The program's name may hold spaces; the fields after it
// do not.
constexpr char contextStart[] = "  IC [";
constexpr char programField[] = "] program:";
constexpr char frontendField[] = " frontend:";
constexpr char focusField[] = " focus:";

} // namespace

std::vector<DaemonContext> daemonContexts(const std::string &info) {
    std::vector<DaemonContext> contexts;
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match only at the start of the line.
        if (line.rfind(contextStart, 0) != 0) {
            continue;
        }
        const auto program = line.find(programField);
        // The last match is taken, because a program's name may itself contain this text: in
        // "program:a frontend:b frontend:dbus", the program is "a frontend:b".
        const auto frontend = line.rfind(frontendField);
        const auto focus = line.rfind(focusField);
        // The order test keeps the length computed for the program's name from going below zero
        // and wrapping.
        if (program == std::string::npos || frontend == std::string::npos ||
            focus == std::string::npos || frontend < program) {
            continue;
        }
        // sizeof counts the terminating NUL of the array, hence the 1 taken off.
        const auto programBegin = program + sizeof programField - 1;
        const auto frontendBegin = frontend + sizeof frontendField - 1;
        DaemonContext context;
        context.program = line.substr(programBegin, frontend - programBegin);
        // Ends at the next space, before the optional cap field or the focus.
        context.frontend = line.substr(
            frontendBegin, line.find(' ', frontendBegin) - frontendBegin);
        // Compares the whole rest of the line, so anything but a lone "1" counts as unfocused.
        context.focused = line.compare(focus + sizeof focusField - 1,
                                       std::string::npos, "1") == 0;
        contexts.push_back(context);
    }
    return contexts;
}

} // namespace vestrelctl
