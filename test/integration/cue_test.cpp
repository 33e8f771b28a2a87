// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "addonfixture.h"

#include <fcitx/addonmanager.h>
#include <fcitx/inputmethodentry.h>
#include <testim_public.h>

#include <thread>

namespace vestrel::testing {
namespace {

// Checks the cue at the cursor: the owner sends up to three texts with Cue, and the tests read the
// field's panel and the addon's log to see what became of them. A cue ends in several ways, each
// logged with its own reason: 1 for CueOff, 2 for the timeout, 3 for a Commit and 5 for a change
// of owner. Against an input method that writes to the panel itself, the cue has to give way with
// code 4.
class CueTest : public AddonTest {
protected:
    CueTest() {
        field = newTestField();
        focusIn(field);
    }
    Reply cue(const std::string &up, const std::string &pre = "",
              const std::string &down = "") {
        return ownerCall("Cue", Args().s(up).s(pre).s(down));
    }
    // The input method writes its own preedit on every key, as a real one
    // composing text would.
    void inputMethodComposes(const std::string &preedit) {
        host->onLoop([this, preedit] {
            auto *im = host->instance().addonManager().addon("testim");
            im->call<fcitx::ITestIM::setHandler>(
                [preedit](const fcitx::InputMethodEntry &,
                          fcitx::KeyEvent &key) {
                    key.inputContext()->inputPanel().setPreedit(
                        fcitx::Text(preedit));
                    key.inputContext()->updatePreedit();
                    // Marks the key as handled, so it goes no further as ordinary input.
                    key.filterAndAccept();
                });
            // A key press, since `false` stands for "not a release". The handler doesn't look at
            // which key it is.
            fcitx::KeyEvent key(field, fcitx::Key("n"), false);
            field->keyEvent(key);
        });
    }

    fcitx::InputContext *field = nullptr;
};

TEST_F(CueTest, ShowUpdateAndTakeDown) {
    const auto shown = cue("listening", "", "en");
    ASSERT_TRUE(shown.ok()) << shown.errorMessage();
    EXPECT_EQ(shown.i(0), 0);
    EXPECT_EQ(panel(field), (Panel{"listening", "", "en"}));
    // An update replaces all three slots: this call gives no `down`, so the "en" of the first one
    // disappears.
    EXPECT_EQ(cue("listening…", "draft").i(0), 0);
    EXPECT_EQ(panel(field), (Panel{"listening…", "draft", ""}));

    const auto off = ownerCall("CueOff");
    ASSERT_TRUE(off.ok());
    EXPECT_EQ(off.i(0), 0);
    EXPECT_EQ(panel(field), (Panel{"", "", ""}));
    const auto log = logMessages();
    // Guards the index `size() - 2` below, which would wrap around on a shorter log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "строка у курсора: показана");
    EXPECT_EQ(log.back(), "строка у курсора: снята, причина 1");
    // Nothing left to take down: the reply is 0 and nothing is logged.
    EXPECT_EQ(ownerCall("CueOff").i(0), 0);
    EXPECT_EQ(logMessages().size(), log.size());
}

TEST_F(CueTest, InvalidCues) {
    // `down` alone is not enough for a cue; `up` or `pre` must hold text.
    EXPECT_EQ(cue("", "", "x").errorMessage(), "пусты up и pre");
    EXPECT_EQ(cue("a\nb").errorMessage(), "перевод строки");
    // 201 is one past the limit.
    EXPECT_EQ(cue(std::string(201, 'x')).errorMessage(),
              "поле длиннее 200 кодовых точек");
    EXPECT_EQ(cue("", "", "x").errorName(), invalidArgs);
    EXPECT_EQ(panel(field), (Panel{"", "", ""}));
}

TEST_F(CueTest, PanelOfTheInputMethodIsNeverTouched) {
    inputMethodComposes("nihao");
    ASSERT_EQ(panel(field).pre, "nihao");
    EXPECT_EQ(cue("listening").i(0), 4);
    EXPECT_EQ(panel(field), (Panel{"", "nihao", ""}));
    EXPECT_EQ(logMessages().back(), "строка у курсора: отказ, код 4");
}

TEST_F(CueTest, InputMethodTakingThePanelOverEndsTheCue) {
    ASSERT_EQ(cue("listening", "", "en").i(0), 0);
    inputMethodComposes("nihao");
    // The preedit is no longer as the cue left it, so this call is refused, and by its end
    // "listening" and "en" are gone from the panel.
    EXPECT_EQ(cue("listening", "", "en").i(0), 4);
    // Only the cue's own slots were cleared.
    EXPECT_EQ(panel(field), (Panel{"", "nihao", ""}));
}

TEST_F(CueTest, NoFieldNoCue) {
    focusOut(field);
    EXPECT_EQ(cue("listening").i(0), 3);
    EXPECT_EQ(panel(field), (Panel{"", "", ""}));
}

TEST_F(CueTest, CommitTakesTheCueDownEvenWhenRefused) {
    ASSERT_EQ(cue("listening").i(0), 0);
    // Number 0 is not the current one, so nothing is committed, but the cue goes all the same.
    EXPECT_EQ(ownerCall("Commit", Args().i(0).s("x").i(0).i(0)).i(0), 2);
    EXPECT_EQ(panel(field), (Panel{"", "", ""}));
    EXPECT_TRUE(logged("строка у курсора: снята, причина 3"));
}

TEST_F(CueTest, CueFollowsTheFieldAndLeavesTheOldOne) {
    ASSERT_EQ(cue("one").i(0), 0);
    auto *second = newTestField();
    focusOut(field);
    // Checked before the second field gets the focus: leaving the field is enough to clear its
    // panel.
    EXPECT_EQ(panel(field), (Panel{"", "", ""}));
    focusIn(second);
    EXPECT_EQ(cue("two").i(0), 0);
    EXPECT_EQ(panel(second), (Panel{"two", "", ""}));
}

TEST_F(CueTest, CueTimesOutAfterThreeSeconds) {
    ASSERT_EQ(cue("listening").i(0), 0);
    // Stays half a second below the three seconds. The cue isn't sent again, as the test is about
    // one that nobody renews.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(panel(field).up, "listening");
    // The timer fires on the instance's loop; give a loaded machine slack.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Each look at the panel goes through the loop. The deadline turns a cue that never goes away
    // into a failed comparison instead of a hang.
    while (panel(field).up == "listening" &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(panel(field), (Panel{"", "", ""}));
    EXPECT_EQ(logMessages().back(), "строка у курсора: снята, причина 2");
}

TEST_F(CueTest, OwnerChangeTakesTheCueDown) {
    ASSERT_EQ(cue("listening").i(0), 0);
    owner->releaseName(companionName);
    // The stranger takes over the name; by then the old owner's cue is gone.
    ASSERT_TRUE(stranger->requestName(companionName));
    // The addon accepts this call only from the owner it knows, so the reply shows that it has
    // seen the change before the panel is read.
    EXPECT_TRUE(call(*stranger, "Context").ok());
    EXPECT_EQ(panel(field), (Panel{"", "", ""}));
    EXPECT_TRUE(logged("строка у курсора: снята, причина 5"));
}

} // namespace
} // namespace vestrel::testing
