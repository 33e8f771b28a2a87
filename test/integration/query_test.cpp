// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "addonfixture.h"

namespace vestrel::testing {
namespace {

using Names = std::vector<std::string>;

// Checks what Context and Around answer about the focused field: its reachability, traits,
// program, frontend and the kind of text around the cursor. Each test puts a field into some state
// on the instance's loop, asks over the bus and compares the whole reply. The two helpers hold the
// expectations that the tests share, and expectUnreachable() ends in expectAround(), because both
// methods must agree that nothing is known. The text itself is not part of the answers, just words
// such as "sentence" or "open".
class QueryTest : public AddonTest {
protected:
    // The focus number is still given for an unreachable field; the flag is false, the lists and
    // names are empty and the text states are "unknown".
    void expectUnreachable(int32_t number) {
        const auto context = ownerCall("Context");
        ASSERT_TRUE(context.ok()) << context.errorMessage();
        EXPECT_EQ(context.signature(), "ibassss");
        EXPECT_EQ(context.i(0), number);
        EXPECT_FALSE(context.b(1));
        EXPECT_EQ(context.as(2), Names{});
        EXPECT_EQ(context.s(3), "");
        EXPECT_EQ(context.s(4), "");
        EXPECT_EQ(context.s(5), "unknown");
        expectAround(number, "unknown", "unknown");
    }
    void expectAround(int32_t number, const std::string &before,
                      const std::string &after) {
        const auto around = ownerCall("Around");
        // A failed ASSERT leaves this helper alone, and the calling test goes on.
        ASSERT_TRUE(around.ok()) << around.errorMessage();
        EXPECT_EQ(around.signature(), "iss");
        EXPECT_EQ(around.i(0), number);
        EXPECT_EQ(around.s(1), before);
        EXPECT_EQ(around.s(2), after);
    }
};

TEST_F(QueryTest, NothingFocusedSinceStart) {
    // There is a valid number, at least 1, even before any field has had the focus.
    const int32_t start = focusNumber();
    EXPECT_GE(start, 1);
    expectUnreachable(start);
}

TEST_F(QueryTest, NormalField) {
    // Cursor position 10 lies just before "next". The text ahead of it is "Hi there. ", so the
    // place is "space" after a finished "sentence", and a "word" follows.
    auto *editor = focusedEditor("gedit", "x11::0", "Hi there. next",
                                 {fcitx::CapabilityFlag::SurroundingText,
                                  fcitx::CapabilityFlag::Multiline,
                                  fcitx::CapabilityFlag::Email},
                                 10);
    const int32_t number = focusNumber();

    const auto context = ownerCall("Context");
    EXPECT_TRUE(context.b(1));
    // SurroundingText is set on the field as well but is not listed among the traits.
    EXPECT_EQ(context.as(2), (Names{"multiline", "email"}));
    EXPECT_EQ(context.s(3), "gedit");
    EXPECT_EQ(context.s(4), "vestrel-editor");
    EXPECT_EQ(context.s(5), "space");
    expectAround(number, "sentence", "word");

    // With cursor and anchor at 0 nothing stands before the cursor, so the place becomes "start"
    // and the text before it "none".
    host->onLoop([editor] {
        editor->setBuffer("Hi there. next", 0, 0);
        editor->report();
    });
    EXPECT_EQ(ownerCall("Context").s(5), "start");
    expectAround(number, "none", "word");
}

// Asked again of an unchanged field, and after an update of the same size
// with the cursor where it was.
TEST_F(QueryTest, AnswersFollowEveryUpdate) {
    auto *editor = focusedEditor("gedit", "x11::0", "Hi there.");
    const int32_t number = focusNumber();
    for (int ask = 0; ask < 2; ++ask) {
        EXPECT_EQ(ownerCall("Context").s(5), "text");
        expectAround(number, "sentence", "none");
    }
    // Both texts have nine characters and leave the cursor at the end. An answer remembered by
    // size and cursor alone would still say "text" and "sentence"; the full stop is gone, so
    // "space" and "open" are right.
    host->onLoop([editor] {
        editor->setBuffer("Hi there ");
        editor->report();
    });
    EXPECT_EQ(ownerCall("Context").s(5), "space");
    expectAround(number, "open", "none");
}

TEST_F(QueryTest, TestFrontendFieldWithoutSurroundingText) {
    // This field is reachable but offers no surrounding text, so the program and frontend are
    // named while the answers about text stay "unknown".
    auto *field = newTestField("some-app");
    focusIn(field);
    const int32_t number = focusNumber();
    const auto context = ownerCall("Context");
    EXPECT_TRUE(context.b(1));
    EXPECT_EQ(context.as(2), Names{});
    EXPECT_EQ(context.s(3), "some-app");
    EXPECT_EQ(context.s(4), "testfrontend");
    EXPECT_EQ(context.s(5), "unknown");
    expectAround(number, "unknown", "unknown");
}

TEST_F(QueryTest, PasswordField) {
    auto *editor = newEditor("gedit", "x11::0");
    host->onLoop([editor] {
        editor->setCapabilityFlags(
            fcitx::CapabilityFlags{fcitx::CapabilityFlag::SurroundingText,
                                   fcitx::CapabilityFlag::Password});
        // The cursor stands at 6, the end of "secret". Context still says "text" for the place,
        // but Around must give nothing away and answers "unknown" on both sides.
        editor->setBuffer("secret", 6, 6);
    });
    focusIn(editor);
    host->onLoop([editor] { editor->report(); });
    const int32_t number = focusNumber();
    const auto context = ownerCall("Context");
    EXPECT_TRUE(context.b(1));
    EXPECT_EQ(context.as(2), Names{"password"});
    EXPECT_EQ(context.s(5), "text");
    expectAround(number, "unknown", "unknown");
}

TEST_F(QueryTest, DisabledAndUnfocusedFields) {
    auto *field = newTestField();
    focusIn(field);
    // The field keeps the focus here; the Disable flag alone makes it unreachable.
    setCapabilities(field, fcitx::CapabilityFlag::Disable);
    expectUnreachable(focusNumber());
    setCapabilities(field, fcitx::CapabilityFlags());
    // Taken while the field still has the focus: losing it must leave the number as it was.
    const int32_t number = focusNumber();
    focusOut(field);
    expectUnreachable(number);
}

TEST_F(QueryTest, QueriesChangeNothing) {
    auto *field = newTestField();
    focusIn(field);
    // The cue gives the queries something visible to disturb; afterwards the panel must still show
    // "hint", and no Committed signal may have been sent.
    ASSERT_EQ(ownerCall("Cue", Args().s("hint").s("").s("")).i(0), 0);
    ownerCall("Context");
    ownerCall("Around");
    ownerCall("UndoCheck", Args().i(focusNumber()));
    EXPECT_EQ(host->onLoop(
                  [field] { return field->inputPanel().auxUp().toString(); }),
              "hint");
    EXPECT_TRUE(pendingSignals("Committed").empty());
}

} // namespace
} // namespace vestrel::testing
