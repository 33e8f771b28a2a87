// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The parts of vestrelctl that need no bus: its command line, the checks
// of texts, and how results are written.
#include "dbusstring.h"
#include "exitstatus.h"
#include "format.h"
#include "jsonobject.h"
#include "options.h"
#include "progressbar.h"

#include "inserter.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <ctime>

namespace vestrelctl {
namespace {

using Args = std::vector<std::string>;

// Checks the parts of vestrelctl that turn input into values and values into text. parseOptions is
// run on good lines, on lines that ask for help and on wrong ones, where it must throw a Failure;
// firstBadByte is given texts that a D-Bus string can and cannot carry. The format tests fill
// replies and outcomes by hand and compare the whole output, a final flag choosing between plain
// text and JSON. lengthsTold decides whether the size of a text may be shown at all.
TEST(VestrelctlArgsTest, CommandsAndTheirValues) {
    const auto commit = parseOptions(
        {"--json", "commit", "--focus=-3", "--chunk", "4", "--pause=250", "a"});
    EXPECT_EQ(commit.command, Command::commit);
    EXPECT_TRUE(commit.json);
    // A value may start with a minus, written with = as here or as the next argument: the -1 below
    // is taken as the value of --chunk and not as an option.
    EXPECT_EQ(commit.focus, -3);
    EXPECT_EQ(commit.chunk, 4);
    EXPECT_EQ(commit.pauseMs, 250);
    EXPECT_EQ(commit.text, "a");

    const auto plain = parseOptions({"commit", "text"});
    EXPECT_FALSE(plain.json);
    EXPECT_EQ(plain.focus, std::nullopt);
    EXPECT_EQ(plain.chunk, 0);
    EXPECT_EQ(plain.pauseMs, defaultPauseMs);

    // "-" and no text both mean standard input; "--" lets a text start
    // with a dash.
    EXPECT_EQ(parseOptions({"commit"}).text, std::nullopt);
    EXPECT_EQ(parseOptions({"commit", "-"}).text, std::nullopt);
    EXPECT_EQ(parseOptions({"commit", "--", "--chunk"}).text, "--chunk");
    EXPECT_EQ(parseOptions({"commit", "--chunk", "-1", "x"}).chunk, -1);

    // Options may stand between the two texts. The empty last argument still counts as one: undo
    // needs two, and an empty replacement is a valid value.
    const auto undo = parseOptions({"undo", "wörld", "--focus", "7", ""});
    EXPECT_EQ(undo.command, Command::undo);
    EXPECT_EQ(undo.focus, 7);
    EXPECT_EQ(undo.inserted, "wörld");
    EXPECT_EQ(undo.replacement, "");

    const auto cue = parseOptions({"cue", "up"});
    EXPECT_EQ(cue.holdMs, defaultHoldMs);
    EXPECT_EQ(cue.up, "up");
    EXPECT_EQ(cue.pre, "");
    EXPECT_EQ(cue.down, "");
    // The order on the line is up, pre, down, so p lands in pre and d in down; the ones left out
    // above are empty strings.
    const auto full = parseOptions({"cue", "--hold", "0", "u", "p", "d"});
    EXPECT_EQ(full.holdMs, 0);
    EXPECT_EQ(full.pre, "p");
    EXPECT_EQ(full.down, "d");

    const auto watch = parseOptions({"watch", "--count", "2", "--seconds=1.5"});
    EXPECT_EQ(watch.command, Command::watch);
    EXPECT_EQ(watch.count, 2);
    EXPECT_EQ(watch.durationMs, 1500);
    // 0.0001 seconds is a tenth of a millisecond and becomes 1, not 0, so this duration above zero
    // stays above zero.
    EXPECT_EQ(parseOptions({"watch", "--seconds", "0.0001"}).durationMs, 1);
    EXPECT_EQ(parseOptions({"watch"}).count, std::nullopt);

    const auto key = parseOptions(
        {"key", "--focus", "9", "--delay", "30", "ctrl+a", "BackSpace"});
    EXPECT_EQ(key.command, Command::key);
    EXPECT_EQ(key.focus, 9);
    EXPECT_EQ(key.delayMs, 30);
    EXPECT_EQ(key.chords, (Args{"ctrl+a", "BackSpace"}));
    EXPECT_EQ(parseOptions({"key", "Tab"}).delayMs, 0);
    // An argument may hold several chords: it is split at blanks and tabs, and empty pieces are
    // dropped, so the first gives two and the last none.
    EXPECT_EQ(parseOptions({"key", " ctrl+a\tBackSpace ", "Tab", ""}).chords,
              (Args{"ctrl+a", "BackSpace", "Tab"}));

    for (const auto &[args, command] : std::vector<std::pair<Args, Command>>{
             {{"context"}, Command::context},
             {{"around"}, Command::around},
             {{"undo-check", "--focus", "1"}, Command::undoCheck},
             {{"cue-off"}, Command::cueOff},
         }) {
        EXPECT_EQ(parseOptions(args).command, command) << args[0];
    }
}

// A help option turns the line into a help request even beside an unknown option, a bad value, a
// missing value or too many arguments. The topic is the command on the line and is unset when
// there is none; help help counts as no topic too.
TEST(VestrelctlArgsTest, HelpWinsOverEveryOtherMistake) {
    const struct {
        Args args;
        std::optional<Command> topic;
    } cases[] = {
        {{"--help"}, std::nullopt},
        {{"-h", "--bogus"}, std::nullopt},
        {{"help"}, std::nullopt},
        {{"help", "help"}, std::nullopt},
        {{"help", "undo-check"}, Command::undoCheck},
        {{"undo", "--help"}, Command::undo},
        {{"commit", "--bogus", "-h", "--chunk"}, Command::commit},
        {{"cue", "--hold", "x", "--help", "a", "b", "c", "d"}, Command::cue},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const auto options = parseOptions(c.args);
        EXPECT_EQ(options.command, Command::help);
        EXPECT_EQ(options.helpTopic, c.topic);
    }
}

// Limits are tried one step outside: 2147483648 is one more than a signed 32-bit number can hold,
// and --count 0 and --hold -1 lie just below their ranges.
TEST(VestrelctlArgsTest, UsageErrors) {
    const struct {
        Args args;
        std::string message;
    } cases[] = {
        {{}, "no command given (see vestrelctl --help)"},
        {{"--json"}, "no command given (see vestrelctl --help)"},
        {{"--frob"}, "unknown option --frob"},
        {{"commt"}, "unknown command 'commt' (see vestrelctl --help)"},
        {{"help", "commt"}, "no help for 'commt': not a command"},
        {{"help", "a", "b"},
         "'help' takes 0 to 1 arguments, not 2 (see vestrelctl help help)"},
        {{"context", "x"},
         "'context' takes 0 arguments, not 1 (see vestrelctl help context)"},
        {{"undo", "x"},
         "'undo' takes 2 arguments, not 1 (see vestrelctl help undo)"},
        {{"cue"},
         "'cue' takes 1 to 3 arguments, not 0 (see vestrelctl help "
         "cue)"},
        {{"commit", "a", "b"},
         "'commit' takes 0 to 1 arguments, not 2 (see vestrelctl help "
         "commit)"},
        {{"commit", "-x"}, "unknown option -x (see vestrelctl help commit)"},
        {{"key"},
         "'key' takes 1 or more arguments, not 0 (see vestrelctl help key)"},
        {{"key", "--delay", "10001", "Tab"},
         "--delay must lie from 0 to 10000, not 10001"},
        {{"key", "--chunk", "2", "Tab"},
         "'key' takes no --chunk (see vestrelctl help key)"},
        {{"commit", "--chunk"},
         "--chunk needs a value (see vestrelctl help commit)"},
        {{"commit", "--json=1", "x"},
         "--json takes no value (see vestrelctl help commit)"},
        {{"commit", "--hold", "5", "x"},
         "'commit' takes no --hold (see vestrelctl help commit)"},
        {{"context", "--focus", "5"},
         "'context' takes no --focus (see vestrelctl help context)"},
        {{"commit", "--pause", "20", "x"},
         "--pause needs --chunk (see vestrelctl help commit)"},
        {{"commit", "--chunk", "4x", "x"},
         "--chunk needs a whole number, not '4x'"},
        {{"commit", "--focus", "", "x"},
         "--focus needs a whole number, not ''"},
        {{"commit", "--focus", "2147483648", "x"},
         "--focus must lie from -2147483648 to 2147483647, not 2147483648"},
        {{"cue", "--hold", "-1", "x"},
         "--hold must lie from 0 to 2147483647, not -1"},
        {{"watch", "--count", "0"},
         "--count must lie from 1 to 2147483647, not 0"},
        {{"watch", "--seconds", "0"},
         "--seconds needs a number of seconds above 0, not '0'"},
        {{"watch", "--seconds", "nan"},
         "--seconds needs a number of seconds above 0, not 'nan'"},
        {{"watch", "--seconds", "1e10"},
         "--seconds needs a number of seconds above 0, not '1e10'"},
    };
    for (const auto &c : cases) {
        // The message labels the case, as the first one has no arguments and args[0] would read
        // past the end.
        SCOPED_TRACE(c.message);
        try {
            parseOptions(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.status, ExitStatus::invalidArgs);
            // Compared in full, so the hint in brackets is checked as well, both where it stands
            // and where it is left out.
            EXPECT_EQ(std::string(failure.what()), c.message);
        }
    }
}

// firstBadByte gives the offset where the bad character begins, not the byte that breaks it: in
// "\xE2\x28\xA1" the second byte is wrong but the answer is 0, and "ok\xE2\x82" gives 2.
// Well-formed UTF-8 can be refused too: a NUL, and noncharacters such as U+FFFE, U+FDD0 and
// U+1FFFF.
TEST(VestrelctlTextTest, WhatSdBusWouldRefuse) {
    const struct {
        std::string text;
        std::optional<size_t> bad;
    } cases[] = {
        {"", std::nullopt},
        {"plain ascii", std::nullopt},
        {"Съешь 这些 👩🏽‍🤝‍👨🏿 cafe\xCC\x81",
         std::nullopt},
        {"\xF4\x8F\xBF\xBD", std::nullopt}, // U+10FFFD, the last allowed
        {"\xEF\xBF\xBD", std::nullopt},     // U+FFFD
        {std::string("a\0b", 3), 1},
        {"ab\xFF", 2},
        {"\x80", 0},
        {"\xC0\x80", 0},         // overlong NUL
        {"\xE0\x80\xAF", 0},     // overlong slash
        {"x\xED\xA0\x80", 1},    // a surrogate
        {"\xF4\x90\x80\x80", 0}, // past U+10FFFF
        {"ok\xE2\x82", 2},       // cut short
        {"\xE2\x28\xA1", 0},     // a broken continuation
        {"\xEF\xBF\xBE", 0},     // U+FFFE
        {"a\xEF\xB7\x90", 1},    // U+FDD0
        {"\xF0\x9F\xBF\xBF", 0}, // U+1FFFF
    };
    for (const auto &c : cases) {
        // Printed in escaped form, since some of these texts hold a NUL or bytes that are not
        // UTF-8.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(firstBadByte(c.text), c.bad);
    }
    // What the text's total is counted with once it passes.
    EXPECT_EQ(vestrel::decodeUtf8("").size(), 0u);
    // Code points are counted, not bytes: five letters, a blank and the globe make 7, though the
    // text is 11 bytes long.
    EXPECT_EQ(vestrel::decodeUtf8("wörld 🌍").size(), 7u);
    EXPECT_EQ(vestrel::decodeUtf8("cafe\xCC\x81").size(), 5u);
}

TEST(VestrelctlFormatTest, JsonStrings) {
    EXPECT_EQ(jsonString("plain"), "\"plain\"");
    EXPECT_EQ(jsonString("q\"b\\s/"), "\"q\\\"b\\\\s/\"");
    EXPECT_EQ(jsonString("a\nb\rc\td\x01\x1f"),
              "\"a\\nb\\rc\\td\\u0001\\u001f\"");
    EXPECT_EQ(jsonString("wörld 🌍"), "\"wörld 🌍\"");
    // Members come out in the order of the calls, and an empty list is still written. line() gives
    // the finished text with its closing brace and line break, so it comes last.
    EXPECT_EQ(JsonObject()
                  .number("n", -5)
                  .boolean("b", false)
                  .string("s", "x\"")
                  .strings("none", {})
                  .strings("two", {"a", "b\n"})
                  .line(),
              "{\"n\":-5,\"b\":false,\"s\":\"x\\\"\",\"none\":[],"
              "\"two\":[\"a\",\"b\\n\"]}\n");
    EXPECT_EQ(JsonObject().line(), "{}\n");
}

// 10 is the width of the bar. 1 of 3 is 3.3 marks and shows 3. The bar stays between empty and
// full while the numbers are printed as given, as for 12/10 and -1/10. A total of 0 shows as full,
// a case that dividing by the total could not settle.
TEST(VestrelctlFormatTest, ProgressLines) {
    const struct {
        int32_t delivered, total;
        std::string line;
    } cases[] = {
        {0, 10, "[----------] 0/10"},   {4, 10, "[####------] 4/10"},
        {10, 10, "[##########] 10/10"}, {1, 3, "[###-------] 1/3"},
        {12, 10, "[##########] 12/10"}, {-1, 10, "[----------] -1/10"},
        {0, 0, "[##########] 0/0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(progressLine(c.delivered, c.total, 10), c.line);
    }
}

TEST(VestrelctlFormatTest, Results) {
    CommitOutcome paced;
    paced.reply = {1, 7, 4};
    paced.status = 2;
    paced.delivered = 4;
    paced.total = 10;
    EXPECT_EQ(formatCommit(paced, false),
              "code: 1 (the first chunk was committed; a paced job delivers "
              "the rest)\njob: 7\nstatus: 2 (ended early: the focus moved on "
              "to another field or kind)\ndelivered: 4/10\n");
    EXPECT_EQ(formatCommit(paced, true),
              "{\"code\":1,\"meaning\":\"the first chunk was committed; a "
              "paced job delivers the rest\",\"job\":7,\"status\":2,"
              "\"status_meaning\":\"ended early: the focus moved on to another "
              "field or kind\",\"delivered\":4,\"total\":10}\n");

    // status is left unset, so the output has no status line: a refused commit got job 0 and there
    // is nothing to follow.
    CommitOutcome busy;
    busy.reply = {4, 0, 0};
    busy.total = 3;
    EXPECT_EQ(formatCommit(busy, false),
              "code: 4 (a paced job is still running)\njob: 0\n"
              "delivered: 0/3\n");

    // A field that may be secret: no lengths, as in the addon's log.
    CommitOutcome secret;
    secret.reply = {0, 0, 6};
    secret.delivered = secret.total = 6;
    // With this off the plain form says so in words, and the JSON leaves out delivered and total,
    // so a script sees missing keys and not a false 0.
    secret.lengthsTold = false;
    EXPECT_EQ(formatCommit(secret, false),
              "code: 0 (the whole text was committed at once)\njob: 0\n"
              "delivered: not told (a password or sensitive field)\n");
    EXPECT_EQ(formatCommit(secret, true),
              "{\"code\":0,\"meaning\":\"the whole text was committed at "
              "once\",\"job\":0}\n");

    // The code 4 is worded by the call it comes from: a running job here, an occupied panel for
    // formatCue below.
    EXPECT_EQ(formatUndoCheck(9, 4, false),
              "focus: 9\ncode: 4 (a paced job is running)\n");
    EXPECT_EQ(formatUndo(9, 6, true),
              "{\"focus\":9,\"code\":6,\"meaning\":\"the insertion is no "
              "longer undoable: expired, not yet confirmed by the application, "
              "or no longer in place\"}\n");
    EXPECT_EQ(formatCue(4, false), "code: 4 (the panel is occupied by the "
                                   "input method or the application)\n");
    // An unknown code is still printed with its number, so the answer is not lost.
    EXPECT_EQ(formatCue(99, false),
              "code: 99 (a code this vestrelctl does not know)\n");
    EXPECT_EQ(formatCueOff(0, true),
              "{\"code\":0,\"meaning\":\"no cue of this owner is shown any "
              "more\"}\n");

    ContextReply context;
    context.focus = 3;
    context.reachable = true;
    context.kinds = {"password", "sensitive"};
    context.frontend = "dbus";
    context.position = "text";
    EXPECT_EQ(formatContext(context, false),
              "focus: 3\nreachable: yes\nkinds: password sensitive\n"
              "program: (none)\nfrontend: dbus\nposition: text\n");
}

// A context's kinds describe the field with its own focus number. Lengths are held back for a
// password or sensitive context even when the commit was refused, unless the job is paced. With a
// plain context under 3, a finished commit under 4 went to a field nothing is known about and is
// not told, while a refusal under 2 put nothing in and is.
TEST(VestrelctlFormatTest, NoLengthsForWhatMayBeASecretField) {
    ContextReply plain;
    plain.focus = 3;
    plain.kinds = {"multiline"};
    ContextReply password = plain;
    password.kinds = {"password"};
    ContextReply sensitive = plain;
    sensitive.kinds = {"email", "sensitive"};
    const struct {
        const char *name;
        // A reference, so the three contexts must be declared before the table and outlive it.
        const ContextReply &context;
        int32_t focus;
        int32_t code;
        bool told;
    } cases[] = {
        {"plain field", plain, 3, vestrel::commitDone, true},
        {"password", password, 3, vestrel::commitDone, false},
        {"sensitive", sensitive, 3, vestrel::commitDone, false},
        {"password, refused", password, 3, vestrel::commitNoFocus, false},
        {"password, stale number", password, 2, vestrel::commitStaleFocus,
         false},
        // A job never runs in a secret field: the addon puts its text in
        // one piece.
        {"paced", password, 3, vestrel::commitPaced, true},
        // Went in under a number Context did not show: the field unknown.
        {"another number, done", plain, 4, vestrel::commitDone, false},
        {"another number, refused", plain, 2, vestrel::commitStaleFocus, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(lengthsTold(c.context, c.focus, c.code), c.told) << c.name;
    }
    EXPECT_EQ(typedSoFar(5, 8, false), "typed 5 of 8 code points");
    EXPECT_EQ(typedSoFar(5, 8, true),
              "typed into a password or sensitive field (how much is not "
              "told)");
}

TEST(VestrelctlFormatTest, Signals) {
    using namespace std::chrono;
    const auto at =
        system_clock::time_point(seconds(1700000000)) + milliseconds(42);
    const std::string stamp = timestamp(at);
    // The stamp is in local time, so the expected date is worked out with the machine's own time
    // zone; a fixed string would hold in one zone and fail in others.
    const std::time_t epochSeconds = 1700000000;
    std::tm local{};
    localtime_r(&epochSeconds, &local);
    char expected[32];
    std::strftime(expected, sizeof(expected), "%Y-%m-%d %H:%M:%S", &local);
    // The milliseconds are padded to three digits: 42 is .042, as .42 would read as 420.
    EXPECT_EQ(stamp, std::string(expected) + ".042");

    EXPECT_EQ(formatSignal({at, FocusSignal{12, false}}, false),
              stamp + " Focus focus=12 live=no\n");
    EXPECT_EQ(formatSignal({at, CommittedSignal{5, 1, 8, 10}}, false),
              stamp + " Committed job=5 status=1 (in progress) "
                      "delivered=8/10\n");
    EXPECT_EQ(formatSignal({at, CommittedSignal{5, 5, 8, 10}}, true),
              "{\"time\":\"" + stamp +
                  "\",\"signal\":\"Committed\",\"job\":5,\"status\":5,"
                  "\"meaning\":\"ended early: stopped by fcitx5 (addon "
                  "unloaded or daemon ending)\",\"delivered\":8,\"total\":10}"
                  "\n");
}

} // namespace
} // namespace vestrelctl
