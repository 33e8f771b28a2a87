// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "addonfixture.h"
#include "busmonitor.h"

#include <fcitx/inputpanel.h>

namespace vestrel::testing {
namespace {

struct MethodCall {
    const char *method;
    Args args;
};

std::vector<MethodCall> everyMethod(int32_t number) {
    return {
        {"Context", Args()},
        {"Around", Args()},
        {"Commit", Args().i(number).s("stranger's text").i(0).i(0)},
        {"UndoCheck", Args().i(number)},
        {"Undo", Args().i(number).s("a").s("b")},
        {"Cue", Args().s("stranger").s("").s("")},
        {"CueOff", Args()},
        {"Key", Args().i(number).s("BackSpace")},
    };
}

TEST_F(AddonTest, StrangerIsRefusedEverywhereAndChangesNothing) {
    auto *field = newTestField();
    focusIn(field);
    const int32_t number = focusNumber();
    ASSERT_EQ(ownerCall("Cue", Args().s("owner's cue").s("").s("")).i(0), 0);

    for (auto &call : everyMethod(number)) {
        SCOPED_TRACE(call.method);
        const auto reply = this->call(*stranger, call.method, call.args);
        EXPECT_FALSE(reply.ok());
        EXPECT_EQ(reply.errorName(), accessDenied);
        EXPECT_EQ(reply.errorMessage(), deniedMessage);
    }
    EXPECT_TRUE(commitsTo(field).empty());
    EXPECT_FALSE(logged("Key: номер " + std::to_string(number) +
                        ", код 0, сочетаний 1"));
    // The owner's cue is still shown: not dropped by the stranger's Commit,
    // Undo or CueOff, nor replaced by its Cue.
    EXPECT_EQ(host->onLoop(
                  [field] { return field->inputPanel().auxUp().toString(); }),
              "owner's cue");
    EXPECT_EQ(focusNumber(), number);
}

TEST_F(AddonTest, OwnerIsLetThroughAndAfterReleasingTheNameRefused) {
    EXPECT_TRUE(ownerCall("Context").ok());
    owner->releaseName(companionName);
    // The owner watch has emptied the owner and the query finds none.
    const auto reply = ownerCall("Context");
    EXPECT_EQ(reply.errorName(), accessDenied);
    // A new owner is recognised at once.
    ASSERT_TRUE(stranger->requestName(companionName));
    EXPECT_TRUE(call(*stranger, "Context").ok());
    EXPECT_EQ(ownerCall("CueOff").errorName(), accessDenied);
}

TEST_F(AddonTest, WrongArgumentsAreRefusedBeforeTheBody) {
    auto *field = newTestField();
    focusIn(field);
    const int32_t number = focusNumber();
    const MethodCall wrong[] = {
        {"Commit", Args().s("1").s("text").i(0).i(0)},
        {"Commit", Args().i(number).s("text")},
        {"Commit", Args().i(number).s("text").i(0).i(0).i(0)},
        {"Commit", Args()},
        {"UndoCheck", Args().u(1)},
        {"Undo", Args().i(number).s("a")},
        {"Cue", Args().s("a").s("b")},
        {"Cue", Args().s("a").s("b").s("c").s("d")},
        {"Context", Args().i(1)},
        {"CueOff", Args().s("")},
        {"Key", Args().i(number)},
        {"Key", Args().s("Tab").i(number)},
    };
    for (const auto &c : wrong) {
        SCOPED_TRACE(c.method);
        const auto reply = ownerCall(c.method, c.args);
        EXPECT_FALSE(reply.ok());
        EXPECT_EQ(reply.errorName(), invalidArgs);
    }
    EXPECT_TRUE(commitsTo(field).empty());
    // The daemon is alive and the right call still works.
    const auto reply =
        ownerCall("Commit", Args().i(number).s("text").i(0).i(0));
    ASSERT_TRUE(reply.ok()) << reply.errorMessage();
    EXPECT_EQ(commitsTo(field), std::vector<std::string>{"text"});
}

// Once the owner watch has answered, an empty owner means nobody: a call
// while nobody owns the name costs no question to the bus, so a flood of
// strangers cannot hold up the daemon.
TEST_F(AddonTest, NoOwnerQueryOnceTheWatchHasAnswered) {
    const std::string marker = "vestrel.test.marker";
    auto ownerQueries = [&](BusMonitor &monitor) {
        stranger->call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                       "org.freedesktop.DBus", "GetNameOwner",
                       Args().s(marker));
        const auto calls = monitor.callsUntil(marker);
        return std::count_if(calls.begin(), calls.end(), [](const auto &c) {
            return c.firstArg == companionName;
        });
    };
    auto flood = [this] {
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(call(*stranger, "Context").errorName(), accessDenied);
        }
    };

    // The owner leaves: the watch says so, and nobody is asked about.
    ASSERT_TRUE(ownerCall("Context").ok());
    BusMonitor monitor(bus.address(), "GetNameOwner");
    owner->releaseName(companionName);
    flood();
    EXPECT_EQ(ownerQueries(monitor), 0);
    EXPECT_EQ(ownerCall("Context").errorName(), accessDenied);

    // Loaded while nobody owns the name: the watch's own first question is
    // the only one.
    restartInstance();
    monitor.callsUntil(companionName);
    flood();
    EXPECT_EQ(ownerQueries(monitor), 0);
    // And the owner that comes later is let through at once.
    ASSERT_TRUE(owner->requestName(companionName));
    EXPECT_TRUE(ownerCall("Context").ok());
    EXPECT_EQ(ownerQueries(monitor), 0);
}

// A bus whose daemon tells nobody about owner changes, nor that a name has
// no owner: the addon can only learn the owner by asking when it is called,
// until its watch has had an answer.
class OwnerQueryTest : public AddonTest {
protected:
    OwnerQueryTest()
        : AddonTest("<deny receive_sender=\"org.freedesktop.DBus\" "
                    "receive_interface=\"org.freedesktop.DBus\" "
                    "receive_member=\"NameOwnerChanged\"/>"
                    "<deny receive_sender=\"org.freedesktop.DBus\" "
                    "receive_type=\"error\" "
                    "receive_requested_reply=\"true\"/>") {}
};

TEST_F(OwnerQueryTest, OwnerLearntOnDemand) {
    // The owner took the name before the addon loaded, and gives it up now:
    // the addon is not told and still believes in the first owner.
    BusPeer second(bus.address());
    owner->releaseName(companionName);
    ASSERT_TRUE(second.requestName(companionName));
    EXPECT_EQ(call(second, "Context").errorName(), accessDenied);

    // Freshly loaded while nobody owns the name, the addon knows nobody
    // until it is called.
    second.releaseName(companionName);
    restartInstance();
    ASSERT_TRUE(owner->requestName(companionName));
    EXPECT_TRUE(ownerCall("Context").ok());
    EXPECT_EQ(call(second, "Context").errorName(), accessDenied);
}

} // namespace
} // namespace vestrel::testing
