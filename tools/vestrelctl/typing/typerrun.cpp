// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "typerrun.h"

#include "busclient.h"
#include "exitstatus.h"
#include "input.h"
#include "interrupts.h"
#include "planrunner.h"
#include "realxdotool.h"

#include "dotool.h"
#include "wtype.h"
#include "xdotool.h"
#include "ydotool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include <unistd.h>

namespace vestrelctl {
namespace {

using typers::Step;

// dotool's longest line: a dictated paragraph fits many times over.
constexpr size_t longestDotoolLine = 1 << 20;

int statusOf(const Failure &failure) {
    switch (failure.status) {
    case ExitStatus::denied:
    case ExitStatus::interrupted:
        return static_cast<int>(failure.status);
    default:
        return typers::typerFailureStatus;
    }
}

void say(const std::string &tool, const std::string &line) {
    std::fprintf(stderr, "%s: %s\n", tool.c_str(), line.c_str());
}

std::vector<Step> planOf(const std::string &tool,
                         const std::vector<std::string> &args) {
    if (tool == "xdotool") {
        return typers::readXdotool(args);
    }
    if (tool == "wtype") {
        return typers::readWtype(args);
    }
    return typers::readYdotool(args);
}

// Window commands and sleeps alone: no field, so neither the bus nor the
// addon is needed (`xdotool getactivewindow` works without fcitx5).
bool forNoField(const std::vector<Step> &steps) {
    return std::all_of(steps.begin(), steps.end(), [](const Step &step) {
        return step.kind == Step::Kind::pause ||
               step.kind == Step::Kind::xdotool;
    });
}

void runWithoutField(const std::string &tool, const std::vector<Step> &steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].kind == Step::Kind::pause) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(steps[i].pauseMs));
        } else {
            runWindowCommands(tool, steps[i].args, i + 1 == steps.size());
        }
    }
}

// One command line, read whole before anything is typed.
int runCommandLine(const std::string &tool,
                   const std::vector<std::string> &args) {
    std::vector<Step> steps;
    try {
        steps = planOf(tool, args);
    } catch (const typers::TyperError &error) {
        say(tool, std::string(error.what()) + "; nothing was typed");
        return typers::typerFailureStatus;
    }
    if (forNoField(steps)) {
        runWithoutField(tool, steps);
        return 0;
    }
    BusClient client;
    client.ownName(BusClient::Turn::brief);
    Interrupts interrupts;
    PlanRunner runner(client, interrupts, tool);
    try {
        runner.run(steps, true);
    } catch (const Failure &failure) {
        say(tool, runner.arrived() + ", then: " + failure.what());
        return statusOf(failure);
    }
    return 0;
}

// dotool's standard input, a line at a time for as long as it stays open:
// a line it cannot read is reported and skipped, and a line that does not
// get through is told and the next one still goes.
int runDotool(const std::vector<std::string> &args) {
    if (!args.empty()) {
        say("dotool", "takes no arguments, only lines on standard input");
        return typers::typerFailureStatus;
    }
    BusClient client;
    Interrupts interrupts;
    client.ownName(BusClient::Turn::lasting, &interrupts);
    typers::DotoolReader reader;
    // One for the session: keys on one line and text on the next keep
    // their order too.
    PlanRunner runner(client, interrupts, "dotool");
    LineReader lines(STDIN_FILENO, longestDotoolLine);
    uint64_t number = 0;
    uint64_t failed = 0;
    bool open = true;
    while (open) {
        const auto wait = client.next(std::nullopt, &interrupts, STDIN_FILENO);
        if (wait.end == BusClient::WaitEnd::interrupted) {
            say("dotool",
                "interrupted after " + std::to_string(number) + " lines");
            return static_cast<int>(ExitStatus::interrupted);
        }
        if (wait.end != BusClient::WaitEnd::input) {
            continue;
        }
        open = lines.fill();
        while (const auto line = lines.next()) {
            ++number;
            const std::string where = "line " + std::to_string(number);
            if (line->overlong) {
                say("dotool", where + " is too long: skipped");
                continue;
            }
            std::vector<Step> steps;
            try {
                steps = reader.line(line->text);
            } catch (const typers::TyperError &error) {
                say("dotool", where + ": " + error.what() + ": skipped");
                continue;
            }
            runner.recount();
            try {
                runner.run(steps, false);
            } catch (const Failure &failure) {
                if (failure.status == ExitStatus::interrupted) {
                    throw;
                }
                ++failed;
                say("dotool", where + ": " + runner.arrived() +
                                  ", then: " + failure.what());
            }
        }
    }
    // Nothing follows: the next typer must not overtake the last keys.
    runner.run({}, true);
    return failed > 0 ? typers::typerFailureStatus : 0;
}

} // namespace

bool isTyperName(const std::string &name) {
    return name == "xdotool" || name == "wtype" || name == "ydotool" ||
           name == "dotool";
}

int runTyper(const std::string &tool, const std::vector<std::string> &args) {
    try {
        return tool == "dotool" ? runDotool(args) : runCommandLine(tool, args);
    } catch (const Failure &failure) {
        say(tool, failure.what());
        return statusOf(failure);
    } catch (const std::exception &error) {
        say(tool, error.what());
        return typers::typerFailureStatus;
    }
}

} // namespace vestrelctl
