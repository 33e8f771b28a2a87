// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "xdotool.h"

#include "keynames.h"
#include "numbers.h"
#include "options.h"

#include <algorithm>
#include <iterator>

namespace vestrelctl::typers {
namespace {

// Every command of xdotool 3.20160805, as `xdotool help` lists them: a
// command's arguments end where the next of these begins.
constexpr const char *commandNames[] = {"getactivewindow",
                                        "getwindowfocus",
                                        "getwindowname",
                                        "getwindowpid",
                                        "getwindowgeometry",
                                        "getdisplaygeometry",
                                        "search",
                                        "selectwindow",
                                        "help",
                                        "version",
                                        "behave",
                                        "behave_screen_edge",
                                        "click",
                                        "getmouselocation",
                                        "key",
                                        "keydown",
                                        "keyup",
                                        "mousedown",
                                        "mousemove",
                                        "mousemove_relative",
                                        "mouseup",
                                        "set_window",
                                        "type",
                                        "windowactivate",
                                        "windowfocus",
                                        "windowkill",
                                        "windowclose",
                                        "windowmap",
                                        "windowminimize",
                                        "windowmove",
                                        "windowraise",
                                        "windowreparent",
                                        "windowsize",
                                        "windowunmap",
                                        "set_num_desktops",
                                        "get_num_desktops",
                                        "set_desktop",
                                        "get_desktop",
                                        "set_desktop_for_window",
                                        "get_desktop_for_window",
                                        "get_desktop_viewport",
                                        "set_desktop_viewport",
                                        "exec",
                                        "sleep"};

// These take a command of their own after them, so the rest of the line
// is theirs.
constexpr const char *takingTheRest[] = {"exec", "behave",
                                         "behave_screen_edge"};

// Comparing a std::string with a char pointer compares the characters, not the addresses.
bool among(const std::string &name, const char *const *from,
           const char *const *to) {
    return std::any_of(from, to, [&](const char *n) { return name == n; });
}

bool isCommand(const std::string &name) {
    return among(name, std::begin(commandNames), std::end(commandNames));
}

// The options of type and of the key commands; the short forms are the
// ones xdotool itself takes.
const std::vector<KnownOption> typeSpecs = {
    {"window", 0, true},  {"delay", 0, true},      {"clearmodifiers", 0, false},
    {"args", 0, true},    {"terminator", 0, true}, {"file", 'f', true},
    {"help", 'h', false},
};
// GivenOption keeps pointers into these tables, so they live as long as the program. refuseHelp
// finds the help option by its letter 'h', which no other option here may use.
const std::vector<KnownOption> keySpecs = {
    {"window", 'w', true},          {"delay", 'd', true},
    {"clearmodifiers", 'c', false}, {"repeat", 0, true},
    {"repeat-delay", 0, true},      {"help", 'h', false},
};

[[noreturn]] void usage(const std::string &command) {
    // Throws, so callers need no return after it.
    throw TyperError(command + ": you specified the wrong number of args; "
                               "see xdotool(1)");
}

int64_t milliseconds(const GivenOption &option, const std::string &command) {
    // Takes "50" and "50ms" alike. The message uses the option's full name, even if a prefix or
    // its letter was given.
    const auto value = millisecondsWithUnit(option.value);
    if (!value) {
        throw TyperError(command + ": --" + option.option->name +
                         " takes milliseconds, not '" + option.value + "'");
    }
    return *value;
}

// A name in a key sequence: xdotool's own modifier aliases in any case,
// or an X keysym name as spelled.
Key keyNamed(const std::string &name, const std::string &command) {
    static const struct {
        const char *alias;
        const char *keysym;
    } aliases[] = {{"alt", "Alt_L"},         {"ctrl", "Control_L"},
                   {"control", "Control_L"}, {"meta", "Meta_L"},
                   {"super", "Super_L"},     {"shift", "Shift_L"}};
    std::string keysym = name;
    for (const auto &alias : aliases) {
        // The aliases differ from one another, so at most one matches and the loop needs no early
        // end. "CTRL" becomes Control_L, which keysymKey turns into the ctrl bit; "meta" becomes
        // Meta_L and so alt.
        if (lowered(name) == alias.alias) {
            keysym = alias.keysym;
        }
    }
    // Apart from the aliases, case counts: "Return" is a key and "return" is refused.
    const auto key = keysymKey(keysym, false);
    if (!key) {
        throw TyperError(command + ": no key named '" + name + "' can be sent");
    }
    return *key;
}

std::vector<Key> sequence(const std::string &text, const std::string &command) {
    std::vector<Key> keys;
    for (const auto &name : chordNames(text)) {
        // "ctrl++" splits into "ctrl" and two empty names and is refused here; a plus key has to
        // be named "plus".
        if (name.empty()) {
            throw TyperError(command + ": no key between the '+' of '" + text +
                             "'");
        }
        keys.push_back(keyNamed(name, command));
    }
    return keys;
}

// Walks the arguments with one cursor, at_, and one plan. read takes a command name and hands over
// to the method for it, which must leave at_ on the next command's name or at the end. Since the
// plan is shared, modifiers left down by one command apply to those after it: "keydown ctrl key a
// keyup ctrl" sends ctrl+a.
class Reader {
public:
    // Only a reference is kept, so the arguments must outlive the reader.
    explicit Reader(const std::vector<std::string> &args) : args_(args) {}

    std::vector<Step> read() {
        if (args_.empty()) {
            throw TyperError("usage: xdotool <cmd> <args>; see xdotool(1)");
        }
        while (at_ < args_.size()) {
            // Moves past the name, so the methods below start at the command's own arguments.
            const std::string command = args_[at_++];
            if (!isCommand(command)) {
                throw TyperError("Unknown command: " + command);
            }
            if (command == "type") {
                type();
            } else if (command == "key" || command == "keydown" ||
                       command == "keyup") {
                keys(command);
            } else if (command == "sleep") {
                sleep();
            } else {
                // Every other known command, including the mouse and desktop ones, is passed on to
                // the real xdotool.
                windowCommand(command);
            }
        }
        return plan_.take();
    }

private:
    void refuseHelp(const std::vector<GivenOption> &options,
                    const std::string &command) {
        for (const auto &option : options) {
            // Tested by the table's letter, so "--help" and "-h" are both caught.
            if (option.option->letter == 'h') {
                usage(command);
            }
        }
    }

    void type() {
        const auto options = readOptions(args_, at_, typeSpecs, "type");
        refuseHelp(options, "type");
        int32_t pace = 0;
        std::optional<std::string> file;
        std::optional<int64_t> count;
        std::optional<std::string> terminator;
        // An option given twice takes its last value.
        for (const auto &option : options) {
            const std::string name = option.option->name;
            if (name == "delay") {
                // milliseconds stays within longestMs, so the cast loses nothing.
                pace = static_cast<int32_t>(milliseconds(option, "type"));
            } else if (name == "file") {
                file = option.value;
            } else if (name == "args") {
                count = wholeNumber(option.value);
                if (!count) {
                    throw TyperError("type: --args takes a number, not '" +
                                     option.value + "'");
                }
            } else if (name == "terminator") {
                terminator = option.value;
            }
        }
        // end is where the text stops and next is where the following command starts. Without
        // --args or --terminator both are the end of the line, so words such as "key" are typed,
        // not run.
        size_t end = args_.size();
        size_t next = end;
        if (count) {
            // A count beyond the arguments left is cut to the end of the line. When both are
            // given, --args wins over --terminator.
            end = next = std::min(args_.size(), at_ + size_t(*count));
        } else if (terminator) {
            const auto found =
                std::find(args_.begin() + at_, args_.end(), *terminator);
            // With "--terminator END a b END key Return", at_ is 3 counting from "type", END is
            // found at 5, and next is 6, which skips it. If it isn't found, both stay at the end
            // of the line.
            end = found - args_.begin();
            next = std::min(args_.size(), end + 1);
        }
        // With --file, no text is needed; without it, "--args 0" or an empty rest is an error.
        if (!file && end == at_) {
            usage("type");
        }
        if (file) {
            // The file comes first, then any text arguments.
            plan_.input(*file, pace);
        }
        for (; at_ < end; ++at_) {
            // Arguments go in one by one at the same pace, and PlanBuilder joins them with nothing
            // between: "type a b" types "ab".
            plan_.text(args_[at_], pace);
        }
        at_ = next;
    }

    void keys(const std::string &command) {
        const auto options = readOptions(args_, at_, keySpecs, command);
        refuseHelp(options, command);
        int64_t delay = 0;
        int64_t repeat = 1;
        int64_t repeatDelay = 0;
        for (const auto &option : options) {
            const std::string name = option.option->name;
            if (name == "delay") {
                delay = milliseconds(option, command);
            } else if (name == "repeat-delay") {
                repeatDelay = milliseconds(option, command);
            } else if (name == "repeat") {
                const auto times = wholeNumber(option.value);
                if (!times) {
                    throw TyperError(command +
                                     ": --repeat takes a number, not '" +
                                     option.value + "'");
                }
                repeat = *times;
            }
        }
        std::vector<std::vector<Key>> sequences;
        // Sequences end at the next command name: in "key ctrl+a Delete sleep 1" there are two of
        // them.
        for (; at_ < args_.size() && !isCommand(args_[at_]); ++at_) {
            // Skipped here because sequence would refuse an empty string as a missing key name.
            if (!args_[at_].empty()) {
                sequences.push_back(sequence(args_[at_], command));
            }
        }
        if (sequences.empty()) {
            usage(command);
        }
        // With --repeat 2, --delay 10 and --repeat-delay 50, the keys a and b give a, pause 10, b,
        // pause 50, a, pause 10, b. Pauses fall only between keys, and the one between rounds
        // replaces the delay. A repeat of 0 sends nothing.
        for (int64_t round = 0; round < repeat; ++round) {
            if (round > 0) {
                plan_.pause(repeatDelay);
            }
            for (size_t i = 0; i < sequences.size(); ++i) {
                if (i > 0) {
                    plan_.pause(delay);
                }
                press(command, sequences[i]);
            }
        }
    }

    // A key sequence goes down in order and up in reverse, as xdotool
    // sends it.
    void press(const std::string &command, const std::vector<Key> &keys) {
        // "key" runs both loops. For "ctrl+shift+a" the first two presses hold ctrl and shift, a
        // is sent as ctrl+shift+a, and the releases clear both. Order matters: in "a+ctrl" the a
        // goes out before ctrl is down. "keydown" leaves its modifiers held for later commands.
        if (command != "keyup") {
            for (const auto &key : keys) {
                plan_.press(key);
            }
        }
        if (command != "keydown") {
            for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
                plan_.release(*key);
            }
        }
    }

    void sleep() {
        if (at_ >= args_.size()) {
            usage("sleep");
        }
        // Seconds become milliseconds: "0.5" gives 500. "sleep 0" is taken but adds no step.
        const auto ms = decimalTimes(args_[at_], 1000);
        if (!ms) {
            throw TyperError("sleep: takes seconds, not '" + args_[at_] + "'");
        }
        plan_.pause(*ms);
        // Moved only now because the error message above still reads the argument.
        ++at_;
    }

    void windowCommand(const std::string &command) {
        std::vector<std::string> args = {command};
        const bool rest =
            among(command, std::begin(takingTheRest), std::end(takingTheRest));
        // For "exec sleep 1", rest keeps "sleep" as an argument of exec; without it the line would
        // be cut there and sleep run as a command of its own.
        for (; at_ < args_.size() && (rest || !isCommand(args_[at_])); ++at_) {
            args.push_back(args_[at_]);
        }
        // "search foo windowactivate key Return" calls this twice, and PlanBuilder joins the two
        // into one xdotool step ahead of the Return key.
        plan_.xdotool(std::move(args));
    }

    const std::vector<std::string> &args_;
    // Index of the next argument to read, moved by readOptions as well as by the methods here.
    size_t at_ = 0;
    PlanBuilder plan_;
};

} // namespace

std::vector<Step> readXdotool(const std::vector<std::string> &args) {
    // The first argument must be a command, so the program name has to be left out. The reader
    // lasts only for this call, within the life of `args`.
    return Reader(args).read();
}

} // namespace vestrelctl::typers
