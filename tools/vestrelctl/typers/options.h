// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Options as getopt_long reads them for xdotool and ydotool: long ones by
// any unambiguous prefix, with "=VALUE" or the next argument as value;
// short ones bundled ("-cd5"); "--" ends them.
#ifndef VESTRELCTL_TYPERS_OPTIONS_H
#define VESTRELCTL_TYPERS_OPTIONS_H

#include <string>
#include <vector>

namespace vestrelctl::typers {

struct KnownOption {
    const char *name;
    // 0 when the option has no short form.
    char letter;
    bool takesValue;
};

struct GivenOption {
    const KnownOption *option;
    std::string value;
    // Given by its letter.
    bool byLetter;
};

struct GivenArguments {
    std::vector<GivenOption> options;
    std::vector<std::string> operands;
};

// Reads the options of `command` from args[at] on, up to the first
// argument that is not one, and leaves `at` there (xdotool's way). Throws
// TyperError for an option it does not know, an ambiguous prefix or a
// missing value.
std::vector<GivenOption> readOptions(const std::vector<std::string> &args,
                                     size_t &at,
                                     const std::vector<KnownOption> &known,
                                     const std::string &command);

// Reads all of args[at...], options among the operands anywhere before a
// "--" (getopt's own order, which ydotool keeps).
GivenArguments readPermuted(const std::vector<std::string> &args, size_t at,
                            const std::vector<KnownOption> &known,
                            const std::string &command);

} // namespace vestrelctl::typers

#endif // VESTRELCTL_TYPERS_OPTIONS_H
