// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "addonfixture.h"

namespace vestrel::testing {
namespace {

// An editor of the undo application table on an X11 display.
class UndoTest : public AddonTest {
protected:
    UndoTest() {
        editor = focusedEditor("xed", "x11::0", "Dear ");
        number = focusNumber();
    }
    Reply undoCheck() { return ownerCall("UndoCheck", Args().i(number)); }
    void report() { AddonTest::report(editor); }
    std::string buffer() { return AddonTest::buffer(editor); }

    EditorField *editor = nullptr;
    int32_t number = 0;
};

TEST_F(UndoTest, UndoReplacesTheLastInsertion) {
    ASSERT_EQ(ownerCall("Commit", Args().i(number).s("wörld").i(0).i(0)).i(0),
              0);
    EXPECT_EQ(buffer(), "Dear wörld");
    // Not yet seen in place.
    EXPECT_EQ(undoCheck().i(0), 6);
    report();
    EXPECT_EQ(undoCheck().i(0), 0);

    const auto reply =
        ownerCall("Undo", Args().i(number).s("wörld").s("world 🌍"));
    ASSERT_TRUE(reply.ok()) << reply.errorMessage();
    EXPECT_EQ(reply.i(0), 0);
    EXPECT_EQ(buffer(), "Dear world 🌍");
    EXPECT_EQ(host->onLoop([this] { return editor->deletions; }),
              (std::vector<std::pair<int, unsigned>>{{-5, 5}}));
    EXPECT_EQ(logMessages().back(), "Undo: номер " + std::to_string(number) +
                                        ", код 0, вставка 1, обновлений 1");
    // The replacement itself cannot be taken back.
    report();
    EXPECT_EQ(undoCheck().i(0), 2);
}

TEST_F(UndoTest, TypingExpiresTheTicket) {
    ownerCall("Commit", Args().i(number).s("wörld").i(0).i(0));
    report();
    ASSERT_EQ(undoCheck().i(0), 0);
    host->onLoop([this] {
        fcitx::KeyEvent key(editor, fcitx::Key("a"), false);
        editor->keyEvent(key);
    });
    EXPECT_EQ(undoCheck().i(0), 6);
    report();
    const auto log = logMessages();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2],
              "квитанция погасла: вставка 1, обновлений 1, первое не на "
              "месте 0, причина 6");
    EXPECT_EQ(log.back().rfind("клавиша → обновление: вставка 1, ", 0), 0u)
        << log.back();
    EXPECT_EQ(ownerCall("Undo", Args().i(number).s("wörld").s("x")).i(0), 6);
    EXPECT_EQ(buffer(), "Dear wörld");
}

TEST_F(UndoTest, MovedCursorExpiresTheTicket) {
    ownerCall("Commit", Args().i(number).s("wörld").i(0).i(0));
    host->onLoop([this] {
        editor->setBuffer("Dear wörld", 4, 4);
        editor->report();
    });
    EXPECT_EQ(undoCheck().i(0), 6);
    EXPECT_EQ(logMessages().back(),
              "квитанция погасла: вставка 1, обновлений 1, первое не на "
              "месте 1, причина 3");
}

TEST_F(UndoTest, RepeatedReportsKeepTheTicketUndoable) {
    ownerCall("Commit", Args().i(number).s("wörld").i(0).i(0));
    // Applications report the same text more than once.
    for (int n = 1; n <= 3; ++n) {
        report();
        EXPECT_EQ(undoCheck().i(0), 0) << "after report " << n;
    }
}

// What was read of the field holds only until the field tells of a change:
// an update of the same size, the cursor where it was, is read afresh.
TEST_F(UndoTest, AnUpdateIsReadAfreshEvenOfTheSameSize) {
    ownerCall("Commit", Args().i(number).s("wörld").i(0).i(0));
    report();
    ASSERT_EQ(undoCheck().i(0), 0);
    host->onLoop([this] {
        editor->setBuffer("Deer wörld", 10, 10);
        editor->report();
    });
    EXPECT_EQ(undoCheck().i(0), 6);
    EXPECT_EQ(logMessages().back(),
              "квитанция погасла: вставка 1, обновлений 2, первое не на "
              "месте 2, причина 4");
}

// An engine may delete from the framework's copy of the text without an
// update; the text is then out of place until the field reports again.
TEST_F(UndoTest, AnEngineDeletionWithoutAnUpdateIsSeen) {
    ownerCall("Commit", Args().i(number).s("wörld").i(0).i(0));
    report();
    ASSERT_EQ(undoCheck().i(0), 0);
    host->onLoop([this] { editor->surroundingText().deleteText(-1, 1); });
    EXPECT_EQ(undoCheck().i(0), 6);
    report();
    EXPECT_EQ(undoCheck().i(0), 0);
}

// A field that answers late: its report of a paced job's last chunk comes
// again after the next one-piece Commit, which must wait for the report
// that shows its own text.
// The ticket is made once the reply has gone, and still from the field as
// the Commit found it, though the field's report of the text is the next
// thing waiting.
TEST_F(UndoTest, ReportQueuedBehindTheCommitConfirmsItsTicket) {
    host->onLoop([this] { editor->reportsQueued = true; });
    ASSERT_EQ(ownerCall("Commit", Args().i(number).s("wörld").i(0).i(0)).i(0),
              0);
    EXPECT_EQ(undoCheck().i(0), 0);
    const auto reply = ownerCall("Undo", Args().i(number).s("wörld").s("you"));
    ASSERT_TRUE(reply.ok()) << reply.errorMessage();
    EXPECT_EQ(reply.i(0), 0);
    EXPECT_EQ(buffer(), "Dear you");
}

TEST_F(UndoTest, LateReportOfTheFieldBeforeTheCommitIsWaitedOut) {
    ASSERT_EQ(
        ownerCall("Commit", Args().i(number).s("one two six").i(4).i(10)).i(0),
        1);
    report();
    for (int32_t status : {1, 0}) {
        ASSERT_EQ(nextSignal("Committed").i(1), status);
        report();
    }
    ASSERT_EQ(buffer(), "Dear one two six");
    ASSERT_EQ(ownerCall("Commit", Args().i(number).s("wörld").i(0).i(0)).i(0),
              0);
    host->onLoop([this] {
        editor->surroundingText().setText("Dear one two six", 16, 16);
        editor->updateSurroundingText();
    });
    EXPECT_EQ(undoCheck().i(0), 6);
    report();
    EXPECT_EQ(undoCheck().i(0), 0);
    for (const auto &line : logMessages()) {
        EXPECT_EQ(line.find("квитанция погасла"), std::string::npos) << line;
    }
}

TEST_F(UndoTest, InvalidUndoIsAnErrorAndTouchesNothing) {
    ownerCall("Commit", Args().i(number).s("wörld").i(0).i(0));
    report();
    const auto reply = ownerCall("Undo", Args().i(number).s("wörld").s(""));
    EXPECT_EQ(reply.errorName(), invalidArgs);
    EXPECT_EQ(reply.errorMessage(), "пустой текст");
    EXPECT_EQ(logMessages().back(), "Undo: номер " + std::to_string(number) +
                                        ", код -1, вставка 1, обновлений 1");
    EXPECT_EQ(buffer(), "Dear wörld");
    EXPECT_EQ(undoCheck().i(0), 0);
}

TEST_F(UndoTest, OtherApplicationsKeepNoTicket) {
    const struct {
        const char *program;
        const char *display;
        int32_t code;
    } cases[] = {
        {"kate", "wayland:", 0},
        {"kate", "x11::0", 2},
        {"telegram", "x11::0", 2},
        {"Telegram", "wayland:", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.program) + " on " + c.display);
        auto *other = focusedEditor(c.program, c.display, "");
        const int32_t n = focusNumber();
        ownerCall("Commit", Args().i(n).s("text").i(0).i(0));
        AddonTest::report(other);
        EXPECT_EQ(ownerCall("UndoCheck", Args().i(n)).i(0), c.code);
        focusOut(other);
    }
}

} // namespace
} // namespace vestrel::testing
