// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "addonfixture.h"

namespace vestrel::testing {
namespace {

// Exercises the Key method, from the parsing of a chord list to the key events a field receives.
// The fixture focuses one editor and remembers its focus number; key() sends a request under that
// number and keyTo() under another. The tests then compare three views of the same request: the
// reply with its code and chord count, the events recorded by the field, and the last log line.
// Further tests cover what keys do to the undo ticket, the cue and the KeysShown signal.
std::string chordsOf(int count, const std::string &chord) {
    std::string keys;
    for (int i = 0; i < count; ++i) {
        keys += chord + " ";
    }
    return keys;
}

// An editor of the undo application table on an X11 display.
class KeyTest : public AddonTest {
protected:
    KeyTest() {
        // The number has to be read after the focus, since requests are matched against the field
        // focused at that time.
        editor = focusedEditor("xed", "x11::0", "Dear ");
        number = focusNumber();
    }
    Reply key(const std::string &keys) { return keyTo(number, keys); }
    Reply keyTo(int32_t n, const std::string &keys) {
        return ownerCall("Key", Args().i(n).s(keys));
    }
    // Copies the list on the loop's thread, where the field is changed, instead of reading it from
    // the test's thread.
    std::vector<std::string> keysOf(EditorField *field) {
        return host->onLoop([field] { return field->keys; });
    }
    std::string keyLine(int32_t n, const std::string &rest) {
        return "Key: номер " + std::to_string(n) + rest;
    }

    EditorField *editor = nullptr;
    int32_t number = 0;
};

TEST_F(KeyTest, EachChordIsPressedAndReleasedInOrder) {
    // Mixes runs of blanks and a tab as separators, names in varying case, aliases such as enter
    // for Return and meta or logo for Super, a modifier pressed alone, and a character given as
    // itself.
    const auto reply = key("BackSpace ctrl+a  shift+Tab\tctrl+shift+Left "
                           "enter ESC del backspace RETURN page_up "
                           "super+x meta+x logo+x control+v alt+F4 shift ж");
    ASSERT_TRUE(reply.ok()) << reply.errorMessage();
    EXPECT_EQ(reply.signature(), "ii");
    EXPECT_EQ(reply.i(0), 0);
    EXPECT_EQ(reply.i(1), 17);
    const std::vector<std::string> chords = {
        "BackSpace",    "Control+a", "Shift+Tab", "Control+Shift+Left",
        "Return",       "Escape",    "Delete",    "BackSpace",
        "Return",       "Page_Up",   "Super+x",   "Super+x",
        "Super+x",      "Control+v", "Alt+F4",    "Shift_L",
        "Cyrillic_zhe",
    };
    std::vector<std::string> expected;
    // Each chord is one press and one release before the next begins, so 17 chords make 34
    // entries.
    for (const auto &chord : chords) {
        expected.push_back(chord);
        expected.push_back(chord + " up");
    }
    EXPECT_EQ(keysOf(editor), expected);
    // Keys are never committed text.
    EXPECT_EQ(buffer(editor), "Dear ");
    EXPECT_EQ(logMessages().back(), keyLine(number, ", код 0, сочетаний 17"));
}

TEST_F(KeyTest, BadRequestsAreRefusedWholeAndNameTheCulprit) {
    // A name in a message is cut to 64 characters plus an ellipsis: 100 times x is quoted as 64.
    // When the unknown key follows a valid modifier, the long case quotes the key part alone.
    const struct {
        std::string keys, message;
    } cases[] = {
        {"Tab Retrun Return", "нет такой клавиши: «Retrun»"},
        {"ctrl+", "нет такой клавиши: «ctrl+»"},
        {"hyper+a", "нет такого модификатора: «hyper» в «hyper+a»"},
        {"a+b", "нет такого модификатора: «a» в «a+b»"},
        {"", "пустой список клавиш"},
        {" \t ", "пустой список клавиш"},
        {std::string(100, 'x'),
         "нет такой клавиши: «" + std::string(64, 'x') + "…»"},
        {"ctrl+" + std::string(1 << 20, 'x'),
         "нет такой клавиши: «" + std::string(64, 'x') + "…»"},
        {chordsOf(257, "a"), "больше 256 сочетаний"},
        // Read no further than the limit: what lies beyond is not looked at.
        {chordsOf(1 << 19, "a") + "Retrun", "больше 256 сочетаний"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        const auto reply = key(c.keys);
        EXPECT_EQ(reply.errorName(), invalidArgs);
        EXPECT_EQ(reply.errorMessage(), c.message);
        EXPECT_EQ(logMessages().back(), keyLine(number, ", InvalidArgs"));
    }
    // Checked after all the cases: the valid Tab ahead of "Retrun" was not pressed either, so a
    // list is checked in full before its first key goes out.
    EXPECT_TRUE(keysOf(editor).empty());
    // Exactly 256 chords still pass, which with the 257 above pins the limit from both sides.
    EXPECT_EQ(key(chordsOf(256, "a")).i(1), 256);
}

TEST_F(KeyTest, RefusalCodesSendNothing) {
    // Code 2 answers a number that is not the current one; code 3, below, answers the right number
    // once the field has lost the focus.
    EXPECT_EQ(keyTo(number + 1, "Tab").i(0), 2);
    focusOut(editor);
    EXPECT_EQ(key("Tab").i(0), 3);
    focusIn(editor);
    const int32_t n = focusNumber();
    // Six characters in pieces of two, with a pause between them, make the reply 1 and leave the
    // job unfinished, so the Key request below meets it and gets code 4.
    ASSERT_EQ(ownerCall("Commit", Args().i(n).s("abcdef").i(2).i(5000)).i(0),
              1);
    const auto busy = keyTo(n, "Tab");
    EXPECT_EQ(busy.i(0), 4);
    // The reply counts chords sent, here none, while the log line counts the chords asked for,
    // here 1.
    EXPECT_EQ(busy.i(1), 0);
    EXPECT_EQ(logMessages().back(), keyLine(n, ", код 4, сочетаний 1"));
    EXPECT_TRUE(keysOf(editor).empty());
}

// The native Wayland frontends release a forwarded key themselves, and
// sway's forwards it through a virtual keyboard that sends no modifiers:
// there a chord with one is refused, bare keys go.
TEST_F(KeyTest, NativeWaylandRoutesGetPressesAndV2NoModifiers) {
    const struct {
        const char *frontend;
        int32_t chordCode;
    } cases[] = {
        {"wayland_v2", 7},
        {"wayland", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frontend);
        auto *native = newEditor("", "wayland:");
        // The frontend name is set before the focus arrives, in the same piece of work, so the
        // addon cannot see the field focused under its old name.
        host->onLoop([native, &c] {
            native->frontendName = c.frontend;
            native->focusIn();
        });
        const int32_t n = focusNumber();
        const auto chord = keyTo(n, "Tab ctrl+a");
        EXPECT_EQ(chord.i(0), c.chordCode);
        EXPECT_EQ(logMessages().back(),
                  keyLine(n, ", код " + std::to_string(c.chordCode) +
                                 ", сочетаний 2"));
        // In the "wayland" case Tab and ctrl+a were accepted and recorded; without clearing them
        // the comparison below would see four entries.
        host->onLoop([native] { native->keys.clear(); });
        EXPECT_EQ(keyTo(n, "BackSpace Return").i(0), 0);
        // Presses alone, without the " up" entries that the X11 editor records.
        EXPECT_EQ(keysOf(native),
                  (std::vector<std::string>{"BackSpace", "Return"}));
        focusOut(native);
    }
}

TEST_F(KeyTest, KeysEndTheUndoTicket) {
    ASSERT_EQ(ownerCall("Commit", Args().i(number).s("wörld").i(0).i(0)).i(0),
              0);
    // The field reports the inserted text, after which the ticket is good: UndoCheck answers 0
    // here and 6 once a key has been sent.
    report(editor);
    ASSERT_EQ(ownerCall("UndoCheck", Args().i(number)).i(0), 0);
    EXPECT_EQ(key("BackSpace").i(0), 0);
    EXPECT_EQ(ownerCall("UndoCheck", Args().i(number)).i(0), 6);
    EXPECT_TRUE(logged("квитанция погасла: вставка 1, обновлений 1, первое не "
                       "на месте 0, причина 6"));
    EXPECT_EQ(ownerCall("Undo", Args().i(number).s("wörld").s("x")).i(0), 6);
}

TEST_F(KeyTest, KeysDropTheCueEvenWhenRefused) {
    // One valid and one unknown key. Each pass shows a new cue first, so the second does not pass
    // on the strength of the first.
    for (const std::string keys : {"Tab", "Retrun"}) {
        SCOPED_TRACE(keys);
        ASSERT_EQ(ownerCall("Cue", Args().s("слушаю").s("").s("")).i(0), 0);
        key(keys);
        EXPECT_EQ(panel(editor), (Panel{"", "", ""}));
        EXPECT_TRUE(logged("строка у курсора: снята, причина 3"));
    }
}

TEST_F(KeyTest, SecretFieldsTakeKeysAndTheLogSaysNotHowMany) {
    auto *secret = focusedEditor(
        "xed", "x11::0", "",
        fcitx::CapabilityFlags{fcitx::CapabilityFlag::SurroundingText,
                               fcitx::CapabilityFlag::Password});
    const int32_t n = focusNumber();
    const auto reply = keyTo(n, "Tab Return");
    EXPECT_EQ(reply.i(0), 0);
    EXPECT_EQ(reply.i(1), 2);
    // Two chords, each pressed and released. The reply still gives the count of 2, but the log
    // line below ends after the code.
    EXPECT_EQ(keysOf(secret).size(), 4u);
    EXPECT_EQ(logMessages().back(), keyLine(n, ", код 0"));
}

// The field's reports after keys are told, under the focus number, until a
// text goes in; those of a field the keys did not go to never are.
TEST_F(KeyTest, ReportsOfTheFieldAfterKeysAreToldUntilATextGoesIn) {
    auto moveCursor = [this](fcitx::InputContext *ic, int x) {
        host->onLoop([ic, x] { ic->setCursorRect(fcitx::Rect(x, 0, 1, 10)); });
    };
    // Gives the field a known place before the keys, so that the move to 3 afterwards is a real
    // change.
    moveCursor(editor, 5);
    ASSERT_TRUE(key("BackSpace BackSpace").ok());
    moveCursor(editor, 3);
    EXPECT_EQ(nextSignal("KeysShown").i(0), number);
    host->onLoop([this] { editor->reset(); });
    EXPECT_EQ(nextSignal("KeysShown").i(0), number);
    // The same place again is no report.
    moveCursor(editor, 3);
    // From here on the same moves and resets that were told above have to stay silent.
    ASSERT_TRUE(ownerCall("Commit", Args().i(number).s("x").i(0).i(0)).ok());
    moveCursor(editor, 4);
    host->onLoop([this] { editor->reset(); });
    auto *other = newEditor("xed", "x11::0");
    moveCursor(other, 9);
    // Signals sent before a reply arrive before it.
    ASSERT_TRUE(ownerCall("Context").ok());
    EXPECT_TRUE(pendingSignals("KeysShown").empty());
}

} // namespace
} // namespace vestrel::testing
