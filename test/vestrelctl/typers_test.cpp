// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The typers' command lines, from their manual pages and from the tools
// that call them, and the steps they mean; what a grammar does not take is
// refused whole.
#include "dotool.h"
#include "keynames.h"
#include "numbers.h"
#include "plan.h"
#include "wtype.h"
#include "xdotool.h"
#include "ydotool.h"

#include <gtest/gtest.h>

#include <functional>

namespace vestrelctl::typers {
namespace {

using Args = std::vector<std::string>;
using Grammar = std::function<std::vector<Step>(const Args &)>;

// Runs the command lines of four keystroke typers through their readers and compares the outcome
// as text. readXdotool, readWtype and readYdotool take a whole argument list and return steps,
// which describe writes as one string; a list they refuse throws TyperError, and then the message
// is compared. DotoolReader takes one line at a time and remembers held keys and delays between
// lines, so its cases are whole sessions. The last tests call textSteps, the key lookups and the
// number parsers directly.
struct Meaning {
    Args args;
    std::string steps;
};

// message is the whole text of the error and not a part of it, so a reworded refusal needs its
// case changed too.
struct Refusal {
    Args args;
    std::string message;
};

// Makes a label for the trace and nothing more: arguments are not quoted, so {"a b"} and {"a",
// "b"} read alike. An empty first argument leaves no mark, as the blank is added once line holds
// something.
std::string joined(const Args &args) {
    std::string line;
    for (const auto &arg : args) {
        line += (line.empty() ? "" : " ") + arg;
    }
    return line;
}

void expectMeanings(const Grammar &grammar, const std::vector<Meaning> &cases) {
    for (const auto &c : cases) {
        SCOPED_TRACE(joined(c.args));
        try {
            EXPECT_EQ(describe(grammar(c.args)), c.steps);
        } catch (const TyperError &error) {
            ADD_FAILURE() << "refused: " << error.what();
        }
    }
}

void expectRefusals(const Grammar &grammar, const std::vector<Refusal> &cases) {
    for (const auto &c : cases) {
        SCOPED_TRACE(joined(c.args));
        try {
            const auto steps = grammar(c.args);
            ADD_FAILURE() << "taken as: " << describe(steps);
        } catch (const TyperError &error) {
            // what() is a C string but message is a std::string, so this compares the characters
            // and not two pointers.
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// In the expected strings the number after the slash is the delay between characters; no slash
// means no delay. A line break or tab cuts the text, and the delay then shows up as pauses too:
// "a\nb" at 20 ms gives text, pause 20, Return, pause 20, text. At 0 the pauses drop out.
TEST(TypersTest, XdotoolCommandLines) {
    // An option name may be shortened while one option fits: --del is --delay here, but --re is
    // refused below because --repeat and --repeat-delay both begin with it. The repeat delay goes
    // between two keys and not after the last, so two presses have one pause.
    expectMeanings(
        readXdotool,
        {
            {{"type", "Hello world!"}, "text \"Hello world!\""},
            {{"type", "--delay", "30", "--", "--abc"}, "text/30 \"--abc\""},
            {{"type", "--delay=50ms", "--clearmodifiers", "x"},
             "text/50 \"x\""},
            {{"type", "--delay", "0", "x"}, "text \"x\""},
            {{"type", "--del", "5", "x"}, "text/5 \"x\""},
            {{"type", "--window", "0x1200007", "x"}, "text \"x\""},
            {{"type", "a\tb\nc"},
             "text \"a\"; key Tab; text \"b\"; key Return; text \"c\""},
            {{"type", "--delay", "20", "a\nb"},
             "text/20 \"a\"; pause 20; key Return; pause 20; text/20 \"b\""},
            // type takes the rest of the line, as xdotool does, one argument
            // after the other.
            {{"type", "foo", "key", "Return"}, "text \"fookeyReturn\""},
            {{"type", "abc", "--delay", "5"}, "text \"abc--delay5\""},
            {{"type", "--terminator", "END", "foo", "END", "key", "Return"},
             "text \"foo\"; key Return"},
            {{"type", "--args", "1", "foo", "key", "Return"},
             "text \"foo\"; key Return"},
            {{"type", "--file", "-"}, "input \"-\""},
            {{"type", "-f", "/tmp/note", "more"},
             "input \"/tmp/note\"; text \"more\""},
            {{"type", ""}, ""},
            {{"key", "ctrl+l", "BackSpace"}, "key ctrl+l; key BackSpace"},
            {{"key", "alt+r", "Control_L+J", "ctrl+alt+n"},
             "key alt+r; key ctrl+J; key ctrl+alt+n"},
            {{"key", "CTRL+v", "Shift+Insert", "super+d", "meta+x"},
             "key ctrl+v; key shift+Insert; key super+d; key alt+x"},
            {{"key", "ctrl+shift+Left", "F2", "Aacute", "space"},
             "key ctrl+shift+Left; key F2; key Aacute; key space"},
            {{"key", "--delay", "250", "ctrl+t", "ctrl+k"},
             "key ctrl+t; pause 250; key ctrl+k"},
            {{"key", "-c", "-d", "5", "a", "b"}, "key a; pause 5; key b"},
            {{"key", "--repeat", "2", "--repeat-delay", "10", "BackSpace"},
             "key BackSpace; pause 10; key BackSpace"},
            {{"key", "", "a"}, "key a"},
            {{"key", "a", "type", "Return"}, "key a; text \"Return\""},
            // A modifier's own press or release sends nothing; a key pressed
            // while one is down is one chord.
            {{"keyup", "Shift_L", "Shift_R", "Alt_L", "Alt_R"}, ""},
            {{"key", "Shift_L"}, ""},
            {{"keydown", "shift", "a", "keyup", "a", "shift", "key", "b"},
             "key shift+a; key b"},
            {{"keydown", "shift", "type", "ab"}, "key shift+a; key shift+b"},
            {{"sleep", "0.4", "key", "Return"}, "pause 400; key Return"},
            {{"sleep", "1", "sleep", ".5"}, "pause 1000; pause 500"},
            // Window commands go to the real xdotool, those in a row together
            // so that the windows one finds are there for the next.
            {{"windowactivate", "--sync", "123", "type", "--delay=50ms",
              "--clearmodifiers", "hi"},
             "xdotool windowactivate --sync 123; text/50 \"hi\""},
            {{"search", "--name", "gdb", "windowactivate", "key", "ctrl+c"},
             "xdotool search --name gdb windowactivate; key ctrl+c"},
            {{"getactivewindow"}, "xdotool getactivewindow"},
            {{"mousemove", "0", "0", "click", "1", "type", "x"},
             "xdotool mousemove 0 0 click 1; text \"x\""},
            {{"exec", "notify-send", "type", "x"},
             "xdotool exec notify-send type x"},
        });
}

// One bad key refuses the line: "key a return" has a good first key, yet no steps come back for
// it. Key names are matched with their case, although CTRL and Shift pass as modifiers above.
TEST(TypersTest, XdotoolRefusals) {
    // type and key do not share their short options: -d is refused for type but is the delay for
    // key. An empty argument to key is skipped, whereas an empty part inside a chord, as in
    // ctrl++a, is an error.
    expectRefusals(
        readXdotool,
        {
            {{}, "usage: xdotool <cmd> <args>; see xdotool(1)"},
            {{"frobnicate", "x"}, "Unknown command: frobnicate"},
            {{"type"},
             "type: you specified the wrong number of args; see "
             "xdotool(1)"},
            {{"type", "--delay", "5"},
             "type: you specified the wrong number of "
             "args; see xdotool(1)"},
            {{"key", "--delay", "5", "type", "x"},
             "key: you specified the wrong number of args; see xdotool(1)"},
            {{"type", "--bogus", "x"}, "type: unrecognized option '--bogus'"},
            {{"type", "-d", "50", "x"}, "type: invalid option -- 'd'"},
            {{"type", "--delay"},
             "type: option '--delay' requires an argument"},
            {{"type", "--clearmodifiers=1", "x"},
             "type: option '--clearmodifiers' doesn't allow an argument"},
            {{"key", "--re", "2", "a"}, "key: option '--re' is ambiguous"},
            {{"type", "--delay", "abc", "x"},
             "type: --delay takes milliseconds, not 'abc'"},
            {{"type", "--delay", "-5", "x"},
             "type: --delay takes milliseconds, not '-5'"},
            {{"key", "--delay=5s", "a"},
             "key: --delay takes milliseconds, not '5s'"},
            {{"type", "--args", "x", "y"},
             "type: --args takes a number, not 'x'"},
            {{"key", "--repeat", "many", "a"},
             "key: --repeat takes a number, not 'many'"},
            {{"type", "-h", "x"},
             "type: you specified the wrong number of args; "
             "see xdotool(1)"},
            // xdotool skips a key it cannot name and sends the others; a
            // sequence typed in part is worse than none.
            {{"key", "a", "return"}, "key: no key named 'return' can be sent"},
            {{"key", "ctrl+nosuch"}, "key: no key named 'nosuch' can be sent"},
            {{"keydown", "ISO_Level3_Shift"},
             "keydown: no key named 'ISO_Level3_Shift' can be sent"},
            {{"key", "ctrl++a"}, "key: no key between the '+' of 'ctrl++a'"},
            {{"sleep"},
             "sleep: you specified the wrong number of args; see "
             "xdotool(1)"},
            {{"sleep", "0.2x"}, "sleep: takes seconds, not '0.2x'"},
        });
}

// Options take effect from where they stand: -d 5 paces ab, and a later -d 0 frees cd of it. -M
// holds a modifier until its -m, and text met meanwhile turns into chords. logo and win both mean
// super, so holding both along with alt gives alt+super+x.
TEST(TypersTest, WtypeCommandLines) {
    // A lone dash stands for standard input, but after -- it is plain text, so "-x--y-" ends with
    // a dash and there is no input step. A held modifier is passed on with the input step, as the
    // text to come is not in the arguments.
    expectMeanings(
        readWtype,
        {
            {{"Hello"}, "text \"Hello\""},
            {{"Привет", " ", "👍"}, "text \"Привет 👍\""},
            {{"-d", "15", "--", "-x", "--y", "-"}, "text/15 \"-x--y-\""},
            {{"-"}, "input \"-\""},
            {{"-d", "10", "-"}, "input/10 \"-\""},
            {{"-d", "5", "ab", "-d", "0", "cd"}, "text/5 \"ab\"; text \"cd\""},
            {{"-M", "ctrl", "c", "-m", "ctrl"}, "key ctrl+c"},
            {{"-M", "shift", "-P", "Insert", "-p", "Insert", "-m", "shift"},
             "key shift+Insert"},
            {{"-s", "5", "-k", "backSpace", "-k", "backSpace", "rld"},
             "pause 5; key BackSpace; key BackSpace; text \"rld\""},
            {{"-k", "return", "-k", "tab", "-k", "Left"},
             "key Return; key Tab; key Left"},
            {{"user", "-k", "Tab", "pass", "-k", "Return"},
             "text \"user\"; key Tab; text \"pass\"; key Return"},
            {{"a\nb"}, "text \"a\"; key Return; text \"b\""},
            {{"-M", "logo", "-k", "d", "-M", "win", "-M", "alt", "x"},
             "key super+d; key alt+super+x"},
            {{"-P", "Shift_L", "x", "-p", "Shift_L", "y"},
             "key shift+x; text \"y\""},
            {{"-M", "ctrl", "-", "-m", "ctrl"}, "input ctrl \"-\""},
        });
    // hyper is no modifier name at all, while altgr is known but cannot be sent, hence two
    // messages. A value must be an argument of its own: -kReturn is an unknown option, not -k with
    // Return.
    expectRefusals(
        readWtype,
        {
            {{}, "usage: wtype [OPTION_OR_TEXT]... -- [TEXT]..."},
            {{"-x"},
             "unknown option '-x' (a text that starts with '-' goes "
             "after --)"},
            {{"-kReturn"},
             "unknown option '-kReturn' (a text that starts with "
             "'-' goes after --)"},
            {{"ok", "-k"}, "missing argument to -k"},
            {{"-k", "nosuch"}, "unknown key 'nosuch'"},
            {{"-M", "hyper"}, "invalid modifier name 'hyper'"},
            {{"-M", "altgr", "e"}, "modifier 'altgr' cannot be sent"},
            {{"-M", "capslock"}, "modifier 'capslock' cannot be sent"},
            {{"-", "-"}, "stdin place-holder can only appear once"},
            {{"-d", "x5", "a"}, "-d takes milliseconds, not 'x5'"},
            {{"-s", "-1"}, "-s takes milliseconds, not '-1'"},
        });
}

// The spelling of an option tells the version: -d is 1.x and paces the characters, --delay is
// 0.1.8 and is one wait before the text. A hold time is added to the key delay, so 20 and 10 pace
// at 30 ms. -D waits between arguments, which is why ab and cd stay two texts.
TEST(TypersTest, YdotoolCommandLines) {
    // The doubled backslashes belong to the C++ literal; the argument itself holds a single one
    // before the n. A modifier's code is held until its release and a plain key's press makes the
    // chord: 29:1 holds ctrl, 47:1 gives ctrl+v, and 47:0 and 29:0 add nothing. --repeat runs the
    // whole list again, so backspace and a come out in turn.
    expectMeanings(
        readYdotool,
        {
            {{"type", "Hello"}, "text \"Hello\""},
            {{"type", "-d", "50", "a"}, "text/50 \"a\""},
            {{"type", "--key-delay=20", "--key-hold", "10", "x"},
             "text/30 \"x\""},
            {{"type", "hello", "-d", "5"}, "text/5 \"hello\""},
            {{"type", "-D", "100", "ab", "cd"},
             "text \"ab\"; pause 100; text \"cd\""},
            {{"type", "--", "-x"}, "text \"-x\""},
            // 1.x reads escapes in its arguments; 0.1.8 has none.
            {{"type", "a\\nb\\tc\\\\d\\q"},
             "text \"a\"; key Return; text \"b\"; key Tab; text \"c\\d\\q\""},
            {{"type", "-e", "0", "a\\nb"}, "text \"a\\nb\""},
            {{"type", "--delay", "100", "a\\nb"}, "pause 100; text \"a\\nb\""},
            {{"type", "-f", "-"}, "input \"-\""},
            {{"type", "--file", "/tmp/pass", "--key-delay", "12"},
             "input/12 \"/tmp/pass\""},
            {{"key", "28:1", "28:0"}, "key Return"},
            {{"key", "29:1", "47:1", "47:0", "29:0"}, "key ctrl+v"},
            {{"key", "42:1", "38:1", "38:0", "42:0"}, "key shift+l"},
            {{"key", "14:1", "14:0", "14:1", "14:0", "111:1", "111:0"},
             "key BackSpace; key BackSpace; key Delete"},
            {{"key", "-d", "50", "15:1", "15:0", "28:1", "28:0"},
             "key Tab; pause 50; key Return"},
            {{"key", "1:1", "1:0", "103:1", "103:0", "125:1", "32:1", "32:0",
              "125:0"},
             "key Escape; key Up; key super+d"},
            {{"key", "28:0"}, ""},
            {{"key", "ctrl+v"}, "key ctrl+v"},
            {{"key", "--delay", "200", "ctrl+alt+t", "Enter"},
             "pause 200; key ctrl+alt+t; key Return"},
            {{"key", "--repeat", "2", "--key-delay", "5", "backspace", "a"},
             "key BackSpace; pause 5; key a; key BackSpace; pause 5; key a"},
            {{"key", "SHIFT+Insert"}, "key shift+Insert"},
        });
    // Mixing is refused in both directions: codes with --delay, names with -d, and both kinds of
    // key on one line. Return is refused because the key has the name enter here. In ctrl+ the
    // part after the plus is empty, hence the empty quotes.
    expectRefusals(
        readYdotool,
        {
            {{}, "usage: ydotool <cmd> <args>; type and key are supported"},
            {{"mousemove", "10", "10"},
             "'mousemove' is not supported; type and key are"},
            {{"type"}, "type: nothing to type; see ydotool type --help"},
            {{"type", "-d", "5", "--delay", "100", "x"},
             "type: -d is ydotool 1.x and --delay is ydotool 0.1.8; a command "
             "line can only be one"},
            {{"type", "--args", "1", "x"}, "type: --args is not supported"},
            {{"type", "-e", "2", "x"}, "type: --escape takes 0 or 1, not '2'"},
            {{"type", "-x", "y"}, "type: invalid option -- 'x'"},
            {{"type", "--key-delay", "fast", "y"},
             "type: --key-delay takes milliseconds, not 'fast'"},
            {{"key"}, "key: no keys given; see ydotool key --help"},
            {{"key", "28:1", "enter"},
             "key: key codes (CODE:STATE, ydotool 1.x) and key names (ydotool "
             "0.1.8) cannot be mixed"},
            {{"key", "999:1"}, "key: no key has the code 999"},
            {{"key", "28:2"},
             "key: a key's state is 1 (down) or 0 (up), not 2 "
             "in '28:2'"},
            {{"key", "--delay", "5", "28:1"},
             "key: key codes are ydotool 1.x, its options are 0.1.8's"},
            {{"key", "-d", "5", "enter"},
             "key: key names are ydotool 0.1.8, its options are 1.x's"},
            {{"key", "Return"}, "key: no such key name 'Return'"},
            {{"key", "ctrl+"}, "key: no such key name ''"},
        });
}

// Lines go to one reader in turn; each gives its steps or its refusal.
void expectSession(const Args &lines, const std::string &transcript) {
    SCOPED_TRACE(joined(lines));
    // One reader serves the whole session because held modifiers and delays live in it between
    // lines. It is new for each session, so a key left down in one case cannot reach the next.
    DotoolReader reader;
    std::string seen;
    for (const auto &line : lines) {
        std::string said;
        try {
            said = describe(reader.line(line));
        } catch (const TyperError &error) {
            // The message takes the place of the steps and the loop goes on with the same reader,
            // which is how a case shows that a refused line left its state as it was.
            said = std::string("refused: ") + error.what();
        }
        // Lines such as keydown ctrl or typedelay 50 give no steps; they are left out so that the
        // transcript has no empty places between its bars.
        if (!said.empty()) {
            seen += (seen.empty() ? "" : " | ") + said;
        }
    }
    EXPECT_EQ(seen, transcript);
}

// What follows the first blank after type is text, further blanks included. Delay and hold add up:
// 2 and 8 pace a text at 10 ms, and 20 and 1.5 come out as a pause of 22. After key, x: names a
// keysym and k: gives a key code, so k:2 is the 1 key and k:28 is Return.
TEST(TypersTest, DotoolLines) {
    const struct {
        Args lines;
        std::string transcript;
    } cases[] = {
        {{"type hello"}, "text \"hello\""},
        {{"type  two spaces "}, "text \" two spaces \""},
        {{"type", "", "   "}, ""},
        {{"type a\tb"}, "text \"a\"; key Tab; text \"b\""},
        {{"key enter", "key backspace backspace", "key esc"},
         "key Return | key BackSpace; key BackSpace | key Escape"},
        {{"key ctrl+v", "key super+ctrl+a", "key shift+insert"},
         "key ctrl+v | key ctrl+super+a | key shift+Insert"},
        {{"key A", "key ctrl+A"}, "key shift+a | key ctrl+shift+a"},
        {{"key x:exclam", "key x:Return", "key k:2", "key k:28"},
         "key exclam | key Return | key 1 | key Return"},
        {{"keydown ctrl", "key v", "keyup ctrl", "key v"},
         "key ctrl+v | key v"},
        {{"keydown shift", "type ab", "keyup shift"},
         "key shift+a; key shift+b"},
        {{"typedelay 50", "type ab"}, "text/50 \"ab\""},
        {{"typedelay 2", "typehold 8", "type ab", "typedelay 0", "typehold 0",
          "type cd"},
         "text/10 \"ab\" | text \"cd\""},
        {{"keydelay 20", "keyhold 1.5", "key a b"}, "key a; pause 22; key b"},
        // dotool reports a line it cannot read and goes on; the line
        // changes nothing.
        {{"frobnicate 3", "type ok"},
         "refused: unknown action: frobnicate 3 | text \"ok\""},
        {{"key a nosuch", "key b"},
         "refused: impossible key for layout: nosuch | key b"},
        {{"keydown ctrl", "keydown nosuch", "keyup ctrl", "key v"},
         "refused: impossible key for layout: nosuch | key v"},
        {{"key altgr+e"}, "refused: modifier 'altgr' cannot be sent"},
        {{"click left", "mouseto 0.5 0.5"},
         "refused: click: the pointer cannot be moved | refused: mouseto: "
         "the pointer cannot be moved"},
        {{"typedelay fast", "typedelay", "type x"},
         "refused: typedelay takes milliseconds | refused: typedelay takes "
         "milliseconds | text \"x\""},
        {{"Type x", "key k:999"},
         "refused: unknown action: Type x | refused: impossible key for "
         "layout: k:999"},
    };
    for (const auto &c : cases) {
        expectSession(c.lines, c.transcript);
    }
}

// textSteps turns line feeds and tabs into keys and keeps the runs between them as texts. Pauses
// go between steps and not at the ends, so "\n\n" at 30 ms has one. A carriage return stays text,
// as "\r\n" shows.
TEST(TypersTest, TextWithKeysAmongIt) {
    const struct {
        std::string text;
        int32_t paceMs;
        // Bits joined with |, 0 for none. With ctrl and shift set, "a é" is not kept as one text
        // but becomes three chords, the blank as space and é as eacute.
        uint8_t modifiers;
        std::string steps;
    } cases[] = {
        {"", 0, 0, ""},
        {"\n", 0, 0, "key Return"},
        {"\n\n", 30, 0, "key Return; pause 30; key Return"},
        {"x\n", 0, 0, "text \"x\"; key Return"},
        {"\tx", 30, 0, "key Tab; pause 30; text/30 \"x\""},
        {"Привет 👍🏽", 0, 0, "text \"Привет 👍🏽\""},
        {"\r\n", 0, 0, "text \"\r\"; key Return"},
        {"a é", 0, ctrl | shift,
         "key ctrl+shift+a; key ctrl+shift+space; key ctrl+shift+eacute"},
        {"\n", 0, alt, "key alt+Return"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(textSteps(c.text, c.paceMs, c.modifiers)), c.steps);
    }
}

// keysymKey's second argument says whether to ignore case: return is found with true and missed
// with false. It goes by X keysym names, linuxKey by those of Linux key codes, so Return belongs
// to the first and enter to the second.
TEST(TypersTest, KeyNames) {
    EXPECT_EQ(keysymKey("Return", false)->keysym, "Return");
    EXPECT_FALSE(keysymKey("return", false));
    EXPECT_EQ(keysymKey("return", true)->keysym, "Return");
    EXPECT_EQ(keysymKey("backSpace", true)->keysym, "BackSpace");
    // Page_Up and Prior are two names of one X keysym, so the name that comes back need not be the
    // one asked for.
    EXPECT_EQ(keysymKey("Page_Up", false)->keysym, "Prior");
    EXPECT_EQ(keysymKey("Control_R", false)->modifier, ctrl);
    EXPECT_EQ(keysymKey("Super_L", false)->modifier, super);
    EXPECT_FALSE(keysymKey("Hyper_L", false));
    EXPECT_FALSE(keysymKey("", true));
    EXPECT_EQ(linuxKey("ENTER")->keysym, "Return");
    EXPECT_EQ(linuxKey("leftmeta")->modifier, super);
    EXPECT_EQ(linuxKey("Ctrl")->modifier, ctrl);
    // meta is super among the Linux names, while xdotool's meta+x above comes out as alt+x; the
    // two lookups must not be swapped.
    EXPECT_EQ(linuxKey("meta")->modifier, super);
    EXPECT_FALSE(linuxKey("return"));
    for (const auto &[code, keysym] :
         std::vector<std::pair<int, std::string>>{{14, "BackSpace"},
                                                  {15, "Tab"},
                                                  {1, "Escape"},
                                                  {111, "Delete"},
                                                  {103, "Up"},
                                                  {108, "Down"},
                                                  {105, "Left"},
                                                  {106, "Right"},
                                                  {30, "a"},
                                                  {47, "v"},
                                                  {11, "0"}}) {
        EXPECT_EQ(linuxKeyByCode(code)->keysym, keysym) << code;
    }
    // This checks that the code is some modifier, not which one. The ydotool cases pin three of
    // them: 29 as ctrl, 42 as shift and 125 as super.
    for (const int modifier : {29, 97, 42, 54, 56, 100, 125}) {
        EXPECT_NE(linuxKeyByCode(modifier)->modifier, 0) << modifier;
    }
    EXPECT_FALSE(linuxKeyByCode(0));
    EXPECT_EQ(characterKey(U'!').keysym, "exclam");
    EXPECT_EQ(characterKey(U'ж').keysym, "Cyrillic_zhe");
    EXPECT_EQ(chordNames("ctrl+shift+a"), Args({"ctrl", "shift", "a"}));
    EXPECT_EQ(chordNames("a"), Args({"a"}));
    // Empty parts are kept: two plus signs make three parts, the last two empty. Dropping them
    // would make a chord with a gap look like a whole one.
    EXPECT_EQ(chordNames("ctrl++"), Args({"ctrl", "", ""}));
    EXPECT_EQ(chordNames(""), Args({""}));
}

TEST(TypersTest, Numbers) {
    EXPECT_EQ(wholeNumber("0"), 0);
    // longestMs is the greatest value taken, 24 hours in milliseconds; one more is refused and not
    // cut down to it.
    EXPECT_EQ(wholeNumber("86400000"), longestMs);
    EXPECT_FALSE(wholeNumber("86400001"));
    EXPECT_FALSE(wholeNumber("99999999999999999999"));
    for (const char *bad : {"", "-1", "+1", "1.5", " 1", "0x10"}) {
        EXPECT_FALSE(wholeNumber(bad)) << bad;
    }
    EXPECT_EQ(millisecondsWithUnit("50ms"), 50);
    EXPECT_EQ(millisecondsWithUnit("50"), 50);
    EXPECT_FALSE(millisecondsWithUnit("ms"));
    EXPECT_FALSE(millisecondsWithUnit("50s"));
    // The second argument is a factor, here seconds to milliseconds: 1.3 times 1000 is 1300. The
    // result is rounded and not cut, so 1.5 times 1 gives 2 below.
    EXPECT_EQ(decimalTimes("1.3", 1000), 1300);
    EXPECT_EQ(decimalTimes(".5", 1000), 500);
    EXPECT_EQ(decimalTimes("2.", 1000), 2000);
    EXPECT_EQ(decimalTimes("1.5", 1), 2);
    // 1e3 and nan are forms that strtod would take, but they are refused here. 99999 is well
    // formed, yet times 1000 it is 99999000, above the 86400000 of longestMs.
    for (const char *bad : {"", ".", "1e3", "-1", "1..2", "nan", "99999"}) {
        EXPECT_FALSE(decimalTimes(bad, 1000)) << bad;
    }
}

} // namespace
} // namespace vestrelctl::typers
