// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "options.h"

#include "plan.h"

namespace vestrelctl::typers {
namespace {

// Splits arguments into options and operands against a table of known options, throwing TyperError
// at the first that doesn't fit. One loop serves both public readers: with an operand list it
// collects other arguments and goes on, without one it stops at the first of them. Long names and
// single letters are looked up separately, and the results point into the table, so the table must
// outlive them.
const KnownOption &longOption(const std::vector<KnownOption> &known,
                              const std::string &name,
                              const std::string &command) {
    const KnownOption *found = nullptr;
    int prefixes = 0;
    for (const auto &option : known) {
        const std::string full = option.name;
        // A full match wins at once, even if it is also a prefix of another name: "repeat" is
        // taken although "repeat-delay" begins with it, while "re" fits both and is refused as
        // ambiguous.
        if (full == name) {
            return option;
        }
        if (full.compare(0, name.size(), name) == 0) {
            found = &option;
            ++prefixes;
        }
    }
    if (prefixes == 0) {
        throw TyperError(command + ": unrecognized option '--" + name + "'");
    }
    if (prefixes > 1) {
        throw TyperError(command + ": option '--" + name + "' is ambiguous");
    }
    return *found;
}

const KnownOption &shortOption(const std::vector<KnownOption> &known,
                               char letter, const std::string &command) {
    for (const auto &option : known) {
        // An option without a short form has letter 0, which no letter typed on a command line
        // equals.
        if (option.letter == letter) {
            return option;
        }
    }
    throw TyperError(command + ": invalid option -- '" + letter + "'");
}

// Reads the options from args[at] on; `operands` takes what is not one
// and reading goes on, or without it reading stops there.
std::vector<GivenOption> read(const std::vector<std::string> &args, size_t &at,
                              const std::vector<KnownOption> &known,
                              const std::string &command,
                              std::vector<std::string> *operands) {
    std::vector<GivenOption> given;
    const auto needValue = [&](const KnownOption &option) -> std::string {
        if (at + 1 >= args.size()) {
            throw TyperError(command + ": option '--" + option.name +
                             "' requires an argument");
        }
        // Takes the next argument as it is, even if it begins with '-'. It leaves `at` on the
        // value, and the loop's own increment then steps past it.
        return args[++at];
    };
    for (; at < args.size(); ++at) {
        const std::string &arg = args[at];
        if (arg == "--") {
            // Steps over the "--", so a caller that stops here resumes at the first argument after
            // it.
            ++at;
            if (operands) {
                operands->insert(operands->end(), args.begin() + at,
                                 args.end());
                at = args.size();
            }
            break;
        }
        // An empty argument and a lone "-" are too short to be options and count as operands.
        if (arg.size() < 2 || arg[0] != '-') {
            if (!operands) {
                break;
            }
            operands->push_back(arg);
            continue;
        }
        if (arg[1] == '-') {
            const size_t equals = arg.find('=');
            // For "--delay=50" equals is 7, so five characters from index 2 give "delay". Without
            // '=' the count is huge and substr stops at the end of the argument.
            const KnownOption &option =
                longOption(known, arg.substr(2, equals - 2), command);
            if (equals == std::string::npos) {
                given.push_back({&option,
                                 option.takesValue ? needValue(option) : "",
                                 false});
            } else if (option.takesValue) {
                // "--delay=" gives an empty value; the next argument is not taken in its place.
                given.push_back({&option, arg.substr(equals + 1), false});
            } else {
                throw TyperError(command + ": option '--" + option.name +
                                 "' doesn't allow an argument");
            }
            continue;
        }
        for (size_t i = 1; i < arg.size(); ++i) {
            const KnownOption &option = shortOption(known, arg[i], command);
            if (!option.takesValue) {
                given.push_back({&option, "", true});
                continue;
            }
            // What follows the letter is its value: in "-cd5", c is a flag and d gets "5". Only
            // when nothing follows is the next argument used. The loop must stop here, or the
            // value's characters would be read as options.
            given.push_back(
                {&option,
                 i + 1 < arg.size() ? arg.substr(i + 1) : needValue(option),
                 true});
            break;
        }
    }
    return given;
}

} // namespace

std::vector<GivenOption> readOptions(const std::vector<std::string> &args,
                                     size_t &at,
                                     const std::vector<KnownOption> &known,
                                     const std::string &command) {
    // `at` goes by reference, so the caller can go on from where the options ended.
    return read(args, at, known, command, nullptr);
}

GivenArguments readPermuted(const std::vector<std::string> &args, size_t at,
                            const std::vector<KnownOption> &known,
                            const std::string &command) {
    GivenArguments given;
    given.options = read(args, at, known, command, &given.operands);
    return given;
}

} // namespace vestrelctl::typers
