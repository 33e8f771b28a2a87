// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The command line of vestrelctl, parsed without touching the bus.
#ifndef VESTRELCTL_OPTIONS_H
#define VESTRELCTL_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vestrelctl {

enum class Command {
    help,
    context,
    around,
    commit,
    undoCheck,
    undo,
    cue,
    cueOff,
    key,
    watch,
    type,
    serve,
    doctor,
};

constexpr int32_t defaultPauseMs = 100;
// The addon keeps a cue for 3 s after it was shown.
constexpr int32_t defaultHoldMs = 3000;

struct Options {
    Command command = Command::help;
    // For `help`: the command asked about; none means the whole program.
    std::optional<Command> helpTopic;
    bool json = false;
    // None: the current focus number, asked from the addon.
    std::optional<int32_t> focus;
    int32_t chunk = 0;
    int32_t pauseMs = defaultPauseMs;
    // None: read the text from standard input.
    std::optional<std::string> text;
    std::string inserted;
    std::string replacement;
    std::string up;
    std::string pre;
    std::string down;
    int32_t holdMs = defaultHoldMs;
    std::optional<int32_t> count;
    std::optional<int64_t> durationMs;
    // For `type`: the TEXT arguments, typed one after the other; "-" stands
    // for standard input.
    std::vector<std::string> texts;
    // For `type`: read the text (or the lines) from this file; "-" is
    // standard input.
    std::optional<std::string> file;
    // For `type`: 0 puts the text in at once, otherwise one character at a
    // time with this pause. For `key`: 0 sends the chords in one call,
    // otherwise one at a time with this pause.
    int32_t delayMs = 0;
    // For `key`: the chords, in order.
    std::vector<std::string> chords;
    bool lines = false;
    // For `type --lines`: put between lines in place of their newlines.
    std::optional<std::string> join;
};

// `args` excludes the program name. Throws Failure with
// ExitStatus::invalidArgs for anything it cannot make sense of.
Options parseOptions(const std::vector<std::string> &args);

} // namespace vestrelctl

#endif // VESTRELCTL_OPTIONS_H
