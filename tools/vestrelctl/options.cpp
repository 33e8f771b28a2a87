// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "options.h"

#include "exitstatus.h"

#include "requestlimits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace vestrelctl {
namespace {

// Turns the words after the program name into an Options, or throws Failure. scan first sorts the
// words into positionals and option pairs without knowing the command, and keeps its first error
// instead of throwing it. parseOptions then takes the first positional as the command, finds its
// row in commandShapes, and checks the argument count and the permitted options against that row
// before applyOption and applyArguments store the values. A new option therefore needs its name in
// the row and in valueOptions or flagOptions, and a branch in applyOption if it is to have an
// effect.
struct CommandShape {
    Command command;
    const char *name;
    std::vector<std::string_view> options;
    size_t minArgs;
    size_t maxArgs;
};

const std::vector<CommandShape> &commandShapes() {
    // Built once and kept until the program ends, so the pointers that findCommand returns into it
    // stay valid.
    static const std::vector<CommandShape> shapes = {
        {Command::help, "help", {}, 0, 1},
        {Command::context, "context", {"json"}, 0, 0},
        {Command::around, "around", {"json"}, 0, 0},
        {Command::commit, "commit", {"json", "focus", "chunk", "pause"}, 0, 1},
        {Command::undoCheck, "undo-check", {"json", "focus"}, 0, 0},
        {Command::undo, "undo", {"json", "focus"}, 2, 2},
        {Command::cue, "cue", {"json", "hold"}, 1, 3},
        {Command::cueOff, "cue-off", {"json"}, 0, 0},
        {Command::key,
         "key",
         {"json", "focus", "delay"},
         1,
         std::numeric_limits<size_t>::max()},
        {Command::watch, "watch", {"json", "count", "seconds"}, 0, 0},
        // The keystroke typers' --window and --clearmodifiers mean nothing
        // here; they are taken so that a typer's command line works as is.
        {Command::type,
         "type",
         {"delay", "file", "lines", "join", "window", "clearmodifiers"},
         0,
         std::numeric_limits<size_t>::max()},
        {Command::serve, "serve", {}, 0, 0},
        {Command::doctor, "doctor", {}, 0, 0},
    };
    return shapes;
}

const CommandShape *findCommand(std::string_view name) {
    for (const auto &shape : commandShapes()) {
        if (name == shape.name) {
            return &shape;
        }
    }
    return nullptr;
}

// scan has to know whether the next word belongs to an option before it knows the command, so
// these two lists hold for all commands alike: a name cannot take a value in one command and be a
// flag in another.
constexpr std::string_view valueOptions[] = {
    "focus", "chunk", "pause", "hold", "seconds",
    "count", "delay", "file",  "join", "window"};
constexpr std::string_view flagOptions[] = {"json", "lines", "clearmodifiers"};

template <size_t N>
bool among(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) !=
           std::end(names);
}

bool takesValue(std::string_view name) {
    return among(valueOptions, name);
}

bool isFlag(std::string_view name) {
    return among(flagOptions, name);
}

[[noreturn]] void fail(const std::string &message) {
    throw Failure(ExitStatus::invalidArgs, message);
}

// The words of the command line, sorted before any meaning is given to
// them, so that --help wins over every other mistake.
struct Scan {
    std::vector<std::string> positionals;
    std::vector<std::pair<std::string, std::string>> options;
    bool help = false;
    std::string firstError;
};

Scan scan(const std::vector<std::string> &args) {
    Scan result;
    // Only the first mistake is kept, so the message names the leftmost one.
    auto note = [&result](const std::string &error) {
        if (result.firstError.empty()) {
            result.firstError = error;
        }
    };
    bool onlyPositionals = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // A lone "-" and an empty word count as positionals, which lets "-" stand for standard
        // input. After "--" every word does, so "type -- --help" passes "--help" on as text.
        if (onlyPositionals || arg.size() < 2 || arg[0] != '-') {
            result.positionals.push_back(arg);
        } else if (arg == "--") {
            onlyPositionals = true;
        } else if (arg == "-h" || arg == "--help") {
            result.help = true;
        } else if (arg.compare(0, 2, "-d") == 0) {
            // The typers' short form of --delay, as "-d MS" or "-dMS".
            if (arg.size() > 2) {
                result.options.emplace_back("delay", arg.substr(2));
            } else if (i + 1 < args.size()) {
                result.options.emplace_back("delay", args[++i]);
            } else {
                note("-d needs a value");
            }
        } else if (arg[1] != '-') {
            note("unknown option " + arg);
        } else {
            const auto equals = arg.find('=');
            // In "--chunk=20" equals is 7, and the count of 5 gives "chunk". Without an "=" equals
            // is npos, the count reaches far past the end, and substr takes the whole rest.
            const std::string name = arg.substr(2, equals - 2);
            if (!isFlag(name) && !takesValue(name)) {
                note("unknown option --" + name);
            } else if (!takesValue(name)) {
                if (equals != std::string::npos) {
                    note("--" + name + " takes no value");
                }
                result.options.emplace_back(name, "");
            } else if (equals != std::string::npos) {
                result.options.emplace_back(name, arg.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                // The next word is taken whatever it looks like, so "--focus -3" reads as the
                // value -3 and the word never reaches the positionals.
                result.options.emplace_back(name, args[++i]);
            } else {
                note("--" + name + " needs a value");
            }
        }
    }
    return result;
}

int32_t wholeNumber(const std::string &name, const std::string &value,
                    int32_t min,
                    int32_t max = std::numeric_limits<int32_t>::max()) {
    int32_t number = 0;
    const auto *end = value.data() + value.size();
    // from_chars accepts a minus sign but no plus sign or leading blanks, and the test of `at`
    // refuses trailing text, as in "20ms". A number too large for int32_t still has all its digits
    // consumed, so it passes the first check and gets the range message instead of being called no
    // number.
    const auto [at, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || at != end ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
        fail("--" + name + " needs a whole number, not '" + value + "'");
    }
    if (error == std::errc::result_out_of_range || number < min ||
        number > max) {
        fail("--" + name + " must lie from " + std::to_string(min) + " to " +
             std::to_string(max) + ", not " + value);
    }
    return number;
}

// Seconds may have a fraction; the result is whole milliseconds, at least 1.
int64_t milliseconds(const std::string &name, const std::string &value) {
    // Keeps the result at 1e12 milliseconds or less, well inside int64_t.
    constexpr double maxSeconds = 1e9;
    double seconds = 0;
    const auto *end = value.data() + value.size();
    const auto [at, error] = std::from_chars(value.data(), end, seconds);
    // from_chars also reads "inf" and "nan". A nan would slip past both comparisons, which are
    // false for it, so isfinite has to catch it.
    if (error != std::errc() || at != end || !std::isfinite(seconds) ||
        seconds <= 0 || seconds > maxSeconds) {
        fail("--" + name + " needs a number of seconds above 0, not '" + value +
             "'");
    }
    // 1.5 gives 1500, while 0.0001 rounds to 0 and is raised to 1.
    return std::max<int64_t>(1, std::llround(seconds * 1000));
}

// Runs once per option in command-line order, so a repeated option keeps its last value. "window"
// and "clearmodifiers" match no branch: they are accepted and change nothing.
void applyOption(Options &options, const std::string &name,
                 const std::string &value) {
    // With this as the minimum only the int32_t range is checked, so focus, chunk and pause may be
    // negative here.
    constexpr int32_t anyNumber = std::numeric_limits<int32_t>::min();
    if (name == "json") {
        options.json = true;
    } else if (name == "focus") {
        options.focus = wholeNumber(name, value, anyNumber);
    } else if (name == "chunk") {
        options.chunk = wholeNumber(name, value, anyNumber);
    } else if (name == "pause") {
        options.pauseMs = wholeNumber(name, value, anyNumber);
    } else if (name == "hold") {
        options.holdMs = wholeNumber(name, value, 0);
    } else if (name == "count") {
        options.count = wholeNumber(name, value, 1);
    } else if (name == "seconds") {
        options.durationMs = milliseconds(name, value);
    } else if (name == "delay") {
        options.delayMs = wholeNumber(name, value, 0, vestrel::maxPauseMs);
    } else if (name == "file") {
        options.file = value;
    } else if (name == "lines") {
        options.lines = true;
    } else if (name == "join") {
        options.join = value;
    }
}

// Indexes args without looking at its size where the command's minArgs guarantees the words, so
// parseOptions must have checked the count first.
void applyArguments(Options &options, const std::vector<std::string> &args) {
    constexpr char blanks[] = " \t\r\n";
    switch (options.command) {
    case Command::help:
        if (!args.empty()) {
            const auto *topic = findCommand(args[0]);
            if (!topic) {
                fail("no help for '" + args[0] + "': not a command");
            }
            // "help help" leaves the topic unset, which stands for the program's own help.
            if (topic->command != Command::help) {
                options.helpTopic = topic->command;
            }
        }
        break;
    case Command::commit:
        // No argument and "-" both leave text unset, which means standard input.
        if (!args.empty() && args[0] != "-") {
            options.text = args[0];
        }
        break;
    case Command::type:
        options.texts = args;
        break;
    case Command::key:
        // "ctrl+a BackSpace" as one argument is two chords, as the addon
        // reads it.
        for (const auto &arg : args) {
            for (size_t start = arg.find_first_not_of(blanks);
                 start != std::string::npos;
                 start = arg.find_first_not_of(blanks, start)) {
                // The last chord may have no blank after it; find_first_of then gives npos, and
                // min puts the end at the size of the argument. "ctrl+a BackSpace" is cut at 0 to
                // 6 and 7 to 16.
                const size_t end =
                    std::min(arg.find_first_of(blanks, start), arg.size());
                options.chords.push_back(arg.substr(start, end - start));
                start = end;
            }
        }
        break;
    case Command::undo:
        options.inserted = args[0];
        options.replacement = args[1];
        break;
    case Command::cue:
        options.up = args[0];
        options.pre = args.size() > 1 ? args[1] : "";
        options.down = args.size() > 2 ? args[2] : "";
        break;
    default:
        break;
    }
}

// Holds the rules between options and arguments that a CommandShape cannot express. It needs
// options.texts filled in, so it runs after applyArguments.
void checkType(const Options &options, const std::string &see) {
    if (options.join && !options.lines) {
        fail("--join needs --lines" + see);
    }
    if (options.lines && !options.texts.empty()) {
        fail("--lines reads standard input or --file, not TEXT arguments" +
             see);
    }
    if (options.file && !options.texts.empty()) {
        fail("give either --file or TEXT arguments, not both" + see);
    }
    if (std::count(options.texts.begin(), options.texts.end(), "-") > 1) {
        fail("standard input (-) can be read only once" + see);
    }
}

} // namespace

Options parseOptions(const std::vector<std::string> &args) {
    const Scan words = scan(args);
    Options options;
    // With no command, --help still wins over an error from scan, and the defaults of Options
    // already ask for the program's own help.
    if (words.positionals.empty()) {
        if (words.help) {
            return options;
        }
        fail(words.firstError.empty() ? "no command given (see vestrelctl "
                                        "--help)"
                                      : words.firstError);
    }
    // Options may stand before the command, as in "--json context", since scan has already set
    // them apart.
    const auto *shape = findCommand(words.positionals[0]);
    if (!shape) {
        fail("unknown command '" + words.positionals[0] +
             "' (see vestrelctl --help)");
    }
    const std::string see =
        std::string(" (see vestrelctl help ") + shape->name + ")";
    // This comes after the lookup, so an unknown command fails even with --help, but before the
    // checks on scan errors, argument count and options, which help overrides. command keeps its
    // default, Command::help, and only the topic is set.
    if (words.help) {
        if (shape->command != Command::help) {
            options.helpTopic = shape->command;
        }
        return options;
    }
    if (!words.firstError.empty()) {
        fail(words.firstError + see);
    }
    options.command = shape->command;

    const std::vector<std::string> rest(words.positionals.begin() + 1,
                                        words.positionals.end());
    if (rest.size() < shape->minArgs || rest.size() > shape->maxArgs) {
        // The wording becomes "2" for undo, "1 to 3" for cue and "1 or more" for key.
        const bool unbounded =
            shape->maxArgs == std::numeric_limits<size_t>::max();
        const std::string wanted =
            unbounded ? std::to_string(shape->minArgs) + " or more"
            : shape->minArgs == shape->maxArgs
                ? std::to_string(shape->minArgs)
                : std::to_string(shape->minArgs) + " to " +
                      std::to_string(shape->maxArgs);
        fail(std::string("'") + shape->name + "' takes " + wanted +
             " arguments, not " + std::to_string(rest.size()) + see);
    }
    // chunk and pauseMs hold defaults even when not given, so their presence is tracked apart from
    // their values: "--chunk 0 --pause 50" passes. The check waits until the loop is done, so the
    // two may come in either order.
    bool chunkGiven = false;
    bool pauseGiven = false;
    for (const auto &[name, value] : words.options) {
        if (std::find(shape->options.begin(), shape->options.end(), name) ==
            shape->options.end()) {
            fail(std::string("'") + shape->name + "' takes no --" + name + see);
        }
        applyOption(options, name, value);
        chunkGiven = chunkGiven || name == "chunk";
        pauseGiven = pauseGiven || name == "pause";
    }
    if (pauseGiven && !chunkGiven) {
        fail("--pause needs --chunk" + see);
    }
    applyArguments(options, rest);
    if (options.command == Command::type) {
        checkType(options, see);
    }
    return options;
}

} // namespace vestrelctl
