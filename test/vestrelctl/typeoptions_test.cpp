// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The command lines of type, serve and doctor: a keystroke typer's command
// line works as it stands with only the program's name changed.
#include "exitstatus.h"
#include "help.h"
#include "options.h"

#include <gtest/gtest.h>

namespace vestrelctl {
namespace {

using Args = std::vector<std::string>;

// Compares what parseOptions makes of the command lines of type, serve and doctor with the
// expected values. Accepted lines are checked on the fields of the returned options; refused ones
// must throw a Failure, whose status and message are looked at. The help test joins two functions:
// the topic parseOptions picks for --help is the command whose page helpText must give, and the
// program's own help must list it.
TEST(TypeOptionsTest, TheTypersCommandLines) {
    const struct {
        Args args;
        Args texts;
        int32_t delayMs;
    } cases[] = {
        // xdotool type
        {{"type", "Hello world!"}, {"Hello world!"}, 0},
        {{"type", "--delay", "20", "a", "b"}, {"a", "b"}, 20},
        {{"type", "--clearmodifiers", "--window", "0x1200007", "--delay=0",
          "x"},
         {"x"},
         0},
        // wtype
        {{"type", "-d", "15", "--", "-x", "--y"}, {"-x", "--y"}, 15},
        {{"type", "-d5", "-"}, {"-"}, 5},
        {{"type"}, {}, 0},
    };
    for (const auto &c : cases) {
        // The bare type case has no second argument, so the size is tested before args[1] is read.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "");
        const auto options = parseOptions(c.args);
        EXPECT_EQ(options.command, Command::type);
        EXPECT_EQ(options.texts, c.texts);
        EXPECT_EQ(options.delayMs, c.delayMs);
        EXPECT_FALSE(options.lines);
    }
    const auto file = parseOptions({"type", "--file", "notes.txt"});
    EXPECT_EQ(file.file, "notes.txt");
    // --join is paired with --lines here because by itself it is a usage error, as the first case
    // of UsageErrors shows.
    const auto lines =
        parseOptions({"type", "--lines", "--join", " ", "-d", "30"});
    EXPECT_TRUE(lines.lines);
    EXPECT_EQ(lines.join, " ");
    EXPECT_EQ(lines.delayMs, 30);
    // Without --join the field stays unset instead of holding some default string, so the two can
    // be told apart later.
    EXPECT_EQ(parseOptions({"type", "--lines"}).join, std::nullopt);
    EXPECT_EQ(parseOptions({"serve"}).command, Command::serve);
    EXPECT_EQ(parseOptions({"doctor"}).command, Command::doctor);
}

TEST(TypeOptionsTest, UsageErrors) {
    const struct {
        Args args;
        std::string message;
    } cases[] = {
        {{"type", "--join", " "},
         "--join needs --lines (see vestrelctl help type)"},
        {{"type", "--lines", "x"},
         "--lines reads standard input or --file, not TEXT arguments (see "
         "vestrelctl help type)"},
        {{"type", "--file", "f", "x"},
         "give either --file or TEXT arguments, not both"},
        {{"type", "-", "a", "-"}, "standard input (-) can be read only once"},
        // One range, whichever way the number is out of it.
        {{"type", "--delay", "10001", "x"},
         "--delay must lie from 0 to 10000, not 10001"},
        {{"type", "-d", "-5", "x"}, "--delay must lie from 0 to 10000, not -5"},
        {{"type", "-d99999999999", "x"},
         "--delay must lie from 0 to 10000, not 99999999999"},
        {{"type", "-d"}, "-d needs a value (see vestrelctl help type)"},
        {{"type", "-dx"}, "--delay needs a whole number, not 'x'"},
        {{"type", "-k", "Return"},
         "unknown option -k (see vestrelctl help type)"},
        {{"type", "--json", "x"},
         "'type' takes no --json (see vestrelctl help type)"},
        {{"commit", "-d", "5", "x"},
         "'commit' takes no --delay (see vestrelctl help commit)"},
        {{"serve", "x"},
         "'serve' takes 0 arguments, not 1 (see vestrelctl help serve)"},
        {{"doctor", "--json"},
         "'doctor' takes no --json (see vestrelctl help doctor)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        try {
            parseOptions(c.args);
            // Reached when nothing was thrown. ADD_FAILURE records the miss without leaving the
            // loop, so the cases after it still run.
            ADD_FAILURE() << "accepted";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.status, ExitStatus::invalidArgs);
            // The expected text may be just a part of the message, while the status must match
            // exactly.
            EXPECT_NE(std::string(failure.what()).find(c.message),
                      std::string::npos)
                << failure.what();
        }
    }
}

TEST(TypeOptionsTest, EveryNewCommandHasItsOwnHelp) {
    const std::string program = helpText(std::nullopt);
    for (const auto &[name, command] :
         {std::pair{"type", Command::type}, std::pair{"serve", Command::serve},
          std::pair{"doctor", Command::doctor}}) {
        SCOPED_TRACE(name);
        const auto options = parseOptions({name, "--help"});
        EXPECT_EQ(options.command, Command::help);
        EXPECT_EQ(options.helpTopic, command);
        const std::string help = helpText(command);
        // rfind with position 0 can match at the very start and nowhere else, so a result of 0
        // means the page opens with this usage line.
        EXPECT_EQ(help.rfind(std::string("Usage: vestrelctl ") + name, 0), 0u)
            << help;
        // The line break, two spaces and closing blank pin the name to the start of a row in the
        // list; the word type inside a sentence would not count.
        EXPECT_NE(program.find(std::string("\n  ") + name + " "),
                  std::string::npos);
    }
}

} // namespace
} // namespace vestrelctl
