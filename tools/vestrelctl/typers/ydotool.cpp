// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ydotool.h"

#include "keynames.h"
#include "numbers.h"
#include "options.h"

#include <algorithm>
#include <map>

namespace vestrelctl::typers {
namespace {

// Turns a ydotool `type` or `key` command line into a list of plan steps. The first word picks the
// command, whose options are read against a table and then sorted by the ydotool generation they
// belong to. `type` lets that generation decide whether escapes are read, while `key` takes it
// from the form of its operands and holds the options against it. Each command then fills a
// PlanBuilder in the order the steps are to run. A line that does not fit throws TyperError, so no
// partial plan is returned.
enum class Generation { either, current, old };

// Both generations' options of `type`: 1.x has every letter, 0.1.8 only
// long names, and --key-delay and --file mean the same in both.
const std::vector<KnownOption> typeSpecs = {
    {"key-delay", 'd', true},  {"key-hold", 'H', true},
    {"next-delay", 'D', true}, {"file", 'f', true},
    {"escape", 'e', true},     {"delay", 0, true},
    {"args", 0, true},         {"help", 'h', false},
};
// Of these only --key-delay, in its long form, belongs to both generations; the other waits and
// --repeat mark the line as 0.1.8.
const std::vector<KnownOption> keySpecs = {
    {"key-delay", 'd', true},  {"delay", 0, true},   {"repeat", 0, true},
    {"repeat-delay", 0, true}, {"help", 'h', false},
};

// A letter settles it whichever option it stands for: `-d 5` is 1.x, although `--key-delay 5`
// could be either.
bool onlyCurrent(const GivenOption &option) {
    const std::string name = option.option->name;
    return option.byLetter || name == "key-hold" || name == "next-delay" ||
           name == "escape";
}

bool onlyOld(const GivenOption &option) {
    const std::string name = option.option->name;
    return name == "delay" || name == "args" || name == "repeat" ||
           name == "repeat-delay";
}

// Which generation the options say, and a refusal when they say both.
Generation generationOf(const std::vector<GivenOption> &options,
                        const std::string &command) {
    // Spells an option the way it was given, `-d` or `--key-delay`, so the refusal quotes what
    // stands on the command line.
    const auto spelled = [](const GivenOption &option) {
        return option.byLetter ? std::string("-") + option.option->letter
                               : std::string("--") + option.option->name;
    };
    const auto current =
        std::find_if(options.begin(), options.end(), onlyCurrent);
    const auto old = std::find_if(options.begin(), options.end(), onlyOld);
    // One option from each side is enough: `-d 5 --delay 100` is refused, naming the first of each
    // kind.
    if (current != options.end() && old != options.end()) {
        throw TyperError(command + ": " + spelled(*current) +
                         " is ydotool 1.x and " + spelled(*old) +
                         " is ydotool 0.1.8; a command line can only be one");
    }
    // With no telling option the answer stays open, and each caller settles it in its own way.
    return current != options.end() ? Generation::current
           : old != options.end()   ? Generation::old
                                    : Generation::either;
}

int64_t milliseconds(const GivenOption &option, const std::string &command) {
    const auto ms = wholeNumber(option.value);
    if (!ms) {
        throw TyperError(command + ": --" + option.option->name +
                         " takes milliseconds, not '" + option.value + "'");
    }
    return *ms;
}

void refuseHelp(const std::vector<GivenOption> &options,
                const std::string &command) {
    for (const auto &option : options) {
        // The table gives --help the letter 'h', so this catches both spellings, while --args has
        // no letter and goes by name. It has to run before the option loops, which would read
        // `--args 3` as a number of milliseconds.
        if (option.option->letter == 'h' ||
            std::string(option.option->name) == "args") {
            throw TyperError(command + ": --" + option.option->name +
                             " is not supported");
        }
    }
}

// 1.x's escapes: \n, \t and \\; any other backslash stays as it is.
std::string unescaped(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end is followed by 0, matches no escape and is copied as it is.
        const char next = i + 1 < text.size() ? text[i + 1] : 0;
        if (text[i] == '\\' && (next == 'n' || next == 't' || next == '\\')) {
            out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
            // Skipping the second character keeps an escaped backslash from starting another
            // escape: two backslashes and an n become one backslash and an n, not a backslash and
            // a line feed.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The plan is the --delay wait, then the file, then the operands with --next-delay between them.
// `--next-delay 100 a b` gives a, a pause of 100 and b; no such pause separates the file from the
// first operand.
std::vector<Step> type(const std::vector<std::string> &args) {
    const auto given = readPermuted(args, 1, typeSpecs, "type");
    refuseHelp(given.options, "type");
    const Generation generation = generationOf(given.options, "type");
    std::map<std::string, int64_t> ms;
    std::optional<std::string> file;
    // 1.x reads escapes in its arguments unless told otherwise.
    bool escape = generation != Generation::old;
    for (const auto &option : given.options) {
        const std::string name = option.option->name;
        if (name == "file") {
            file = option.value;
        } else if (name == "escape") {
            if (option.value != "0" && option.value != "1") {
                throw TyperError("type: --escape takes 0 or 1, not '" +
                                 option.value + "'");
            }
            // --escape itself marks the line as 1.x, so this can only override a default of true;
            // together with --delay it was refused above.
            escape = option.value == "1";
        } else {
            ms[name] = milliseconds(option, "type");
        }
    }
    if (!file && given.operands.empty()) {
        throw TyperError("type: nothing to type; see ydotool type --help");
    }
    // Key delay and hold time become one pace: 20 and 30 give 50. Options that were not given read
    // as 0, because the map creates the missing entry.
    const auto pace = static_cast<int32_t>(ms["key-delay"] + ms["key-hold"]);
    PlanBuilder plan;
    plan.pause(ms["delay"]);
    if (file) {
        // The step gets the path, not the contents, so `unescaped` is applied to operands only.
        plan.input(*file, pace);
    }
    for (size_t i = 0; i < given.operands.size(); ++i) {
        if (i > 0) {
            plan.pause(ms["next-delay"]);
        }
        const std::string &text = given.operands[i];
        plan.text(escape ? unescaped(text) : text, pace);
    }
    return plan.take();
}

// "CODE:STATE", as 1.x takes a key event.
bool isEvent(const std::string &arg) {
    // Only the form is judged: `29:5` counts as an event and is refused later for its state, while
    // `ctrl:1` counts as a name.
    const size_t colon = arg.find(':');
    return colon != std::string::npos && wholeNumber(arg.substr(0, colon)) &&
           wholeNumber(arg.substr(colon + 1));
}

// Every event must have passed `isEvent`, since the colon and the number are used here without
// another check. The delay goes before each press but the first, never before a release: `29:1
// 46:1 46:0 29:0` with a delay of 20 pauses once, between the two presses.
void currentKeys(PlanBuilder &plan, const std::vector<std::string> &events,
                 int64_t delay) {
    bool pressed = false;
    for (const auto &event : events) {
        const size_t colon = event.find(':');
        const std::string code = event.substr(0, colon);
        const std::string state = event.substr(colon + 1);
        const auto key = linuxKeyByCode(int(*wholeNumber(code)));
        if (!key) {
            throw TyperError("key: no key has the code " + code);
        }
        if (state != "0" && state != "1") {
            throw TyperError("key: a key's state is 1 (down) or 0 (up), not " +
                             state + " in '" + event + "'");
        }
        if (state == "1") {
            if (pressed) {
                plan.pause(delay);
            }
            pressed = true;
            plan.press(*key);
        } else {
            plan.release(*key);
        }
    }
}

// 0.1.8's key names: Linux names and the usual modifier words.
Key oldKeyNamed(const std::string &name) {
    const auto key = linuxKey(name);
    if (!key) {
        throw TyperError("key: no such key name '" + name + "'");
    }
    return *key;
}

// With a delay of 100, a key delay of 10, a repeat delay of 50 and two rounds, `a b` becomes: wait
// 100, a, 10, b, 50, a, 10, b. A repeat of 0 leaves just the first wait.
void oldKeys(PlanBuilder &plan, const std::vector<std::string> &sequences,
             const std::map<std::string, int64_t> &ms, int64_t repeat) {
    // All names are looked up once, before the rounds, so an unknown one throws before any step is
    // added.
    std::vector<std::vector<Key>> keys;
    for (const auto &sequence : sequences) {
        keys.emplace_back();
        for (const auto &name : chordNames(sequence)) {
            keys.back().push_back(oldKeyNamed(name));
        }
    }
    // The map is const and holds only the options that were given; the others count as 0.
    const auto value = [&](const char *name) {
        const auto found = ms.find(name);
        return found == ms.end() ? 0 : found->second;
    };
    plan.pause(value("delay"));
    for (int64_t round = 0; round < repeat; ++round) {
        if (round > 0) {
            plan.pause(value("repeat-delay"));
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i > 0) {
                plan.pause(value("key-delay"));
            }
            // All keys of a chord go down before any comes up, so in `ctrl+c` the c is pressed
            // while ctrl is held. Releases follow the same order as the presses.
            for (const auto &key : keys[i]) {
                plan.press(key);
            }
            for (const auto &key : keys[i]) {
                plan.release(key);
            }
        }
    }
}

std::vector<Step> key(const std::vector<std::string> &args) {
    const auto given = readPermuted(args, 1, keySpecs, "key");
    refuseHelp(given.options, "key");
    Generation generation = generationOf(given.options, "key");
    const auto &operands = given.operands;
    if (operands.empty()) {
        throw TyperError("key: no keys given; see ydotool key --help");
    }
    // Operands must be all events or all names. A single `29:1` among names is refused, because no
    // generation takes both.
    const auto events =
        std::count_if(operands.begin(), operands.end(), isEvent);
    if (events > 0 && size_t(events) < operands.size()) {
        throw TyperError("key: key codes (CODE:STATE, ydotool 1.x) and key "
                         "names (ydotool 0.1.8) cannot be mixed");
    }
    const Generation keys = events > 0 ? Generation::current : Generation::old;
    // Options that fit both generations pass with either kind of operand. This check also means
    // that --repeat, --delay and --repeat-delay never get as far as `currentKeys`, which is handed
    // the key delay alone.
    if (generation != Generation::either && generation != keys) {
        throw TyperError(
            keys == Generation::current
                ? "key: key codes are ydotool 1.x, its options are 0.1.8's"
                : "key: key names are ydotool 0.1.8, its options are 1.x's");
    }
    std::map<std::string, int64_t> ms;
    int64_t repeat = 1;
    for (const auto &option : given.options) {
        if (std::string(option.option->name) == "repeat") {
            const auto times = wholeNumber(option.value);
            if (!times) {
                throw TyperError("key: --repeat takes a number, not '" +
                                 option.value + "'");
            }
            repeat = *times;
        } else {
            ms[option.option->name] = milliseconds(option, "key");
        }
    }
    PlanBuilder plan;
    if (keys == Generation::current) {
        currentKeys(plan, operands, ms["key-delay"]);
    } else {
        oldKeys(plan, operands, ms, repeat);
    }
    return plan.take();
}

} // namespace

// The command word stays in `args` when it is passed on, which is why both readers start at index
// 1.
std::vector<Step> readYdotool(const std::vector<std::string> &args) {
    if (args.empty()) {
        throw TyperError("usage: ydotool <cmd> <args>; type and key are "
                         "supported");
    }
    if (args[0] == "type") {
        return type(args);
    }
    if (args[0] == "key") {
        return key(args);
    }
    throw TyperError("'" + args[0] + "' is not supported; type and key are");
}

} // namespace vestrelctl::typers
