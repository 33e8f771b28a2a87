// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// vestrelctl: a command-line companion of the vestrel addon, for people who
// build or debug the application that owns vestrel.Vestrel.
#include "commands.h"
#include "exitstatus.h"
#include "help.h"
#include "options.h"
#include "typerrun.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    using namespace vestrelctl;
    // Called by a keystroke typer's name, through a link or as its first
    // argument, it speaks that typer's command line.
    const std::string name = argc > 0 ? basename(argv[0]) : "";
    if (isTyperName(name)) {
        return runTyper(name, std::vector<std::string>(argv + 1, argv + argc));
    }
    if (argc > 1 && isTyperName(argv[1])) {
        return runTyper(argv[1],
                        std::vector<std::string>(argv + 2, argv + argc));
    }
    try {
        const Options options =
            parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.command == Command::help) {
            std::fputs(helpText(options.helpTopic).c_str(), stdout);
        } else {
            runCommand(options);
        }
        return static_cast<int>(ExitStatus::success);
    } catch (const Failure &failure) {
        std::fprintf(stderr, "vestrelctl: %s\n", failure.what());
        return static_cast<int>(failure.status);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vestrelctl: %s\n", error.what());
        return static_cast<int>(ExitStatus::busFailure);
    }
}
