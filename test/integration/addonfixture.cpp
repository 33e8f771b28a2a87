// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "addonfixture.h"

#include <fcitx/addonmanager.h>
#include <fcitx/event.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/instance.h>
#include <testfrontend_public.h>

namespace vestrel::testing {

// Sets up a bus with two peers and a running instance, then lets test bodies drive that instance
// from their own thread. While the instance runs, its input contexts and the list of commits are
// touched only through `host->onLoop`, which runs the closure on the instance's thread and hands
// back the result; method calls and signals go through the peers instead. The owner takes the name
// before the instance starts. Stopping drops the event watch, then the instance, then the recorded
// commits, and a restart does that and starts anew.
AddonTest::AddonTest(const std::string &busPolicy,
                     const std::string &moreAddons)
    : bus(busPolicy), moreAddons(moreAddons) {
    // The capture is shared through global(), so lines of an earlier test would otherwise turn up
    // in this one's logMessages().
    LogCapture::global().clear();
    owner = std::make_unique<BusPeer>(bus.address());
    stranger = std::make_unique<BusPeer>(bus.address());
    EXPECT_TRUE(owner->requestName(companionName));
    // Broadcasts would reach both; only the owner may hear the addon.
    for (auto *peer : {owner.get(), stranger.get()}) {
        peer->subscribe("type='signal',interface='vestrel.Input1'");
    }
    startInstance();
}

void AddonTest::startInstance() {
    host =
        std::make_unique<InstanceHost>(bus.address(), "vestrel=5", moreAddons);
    host->onLoop([this] {
        // The watch is added on the loop's thread, where its callback also fills `commits_`.
        // Readers go through the loop as well, so the list needs no lock.
        commitWatch_ = host->instance().watchEvent(
            fcitx::EventType::InputContextCommitString,
            fcitx::EventWatcherPhase::PostInputMethod,
            [this](fcitx::Event &event) {
                auto &commit = static_cast<fcitx::CommitStringEvent &>(event);
                // The context pointer is only a key: commitsTo() compares it and never
                // dereferences it, so an entry may outlive its field.
                commits_.emplace_back(commit.inputContext(), commit.text());
            });
    });
}

AddonTest::~AddonTest() {
    // Left to member destruction, `commits_` would go first, while the instance could still call
    // the watcher that writes to it.
    stopInstance();
}

void AddonTest::restartInstance() {
    stopInstance();
    startInstance();
}

void AddonTest::stopInstance() {
    if (host) {
        try {
            // The watch is registered with the instance, so it has to go before `host` does, and
            // on the thread that calls it.
            host->onLoop([this] { commitWatch_.reset(); });
        } catch (const std::logic_error &) {
            // The test ended the loop itself: nothing runs on the instance's
            // thread until it is released.
            commitWatch_.reset();
        }
    }
    host.reset();
    // A field of the next instance may get the address of an old one; stale entries would then
    // count as its commits.
    commits_.clear();
}

Reply AddonTest::call(BusPeer &peer, const std::string &method, Args args) {
    return peer.call("org.fcitx.Fcitx5", "/vestrel/Input", "vestrel.Input1",
                     method, std::move(args));
}

int32_t AddonTest::focusNumber() {
    auto reply = ownerCall("Context");
    EXPECT_TRUE(reply.ok())
        << reply.errorName() << ": " << reply.errorMessage();
    // The failure is recorded above; 0 is returned so that no argument is read from an error
    // reply.
    return reply.ok() ? reply.i(0) : 0;
}

Signal AddonTest::nextSignal(const std::string &member,
                             std::chrono::milliseconds timeout) {
    auto signal = owner->waitSignal(member, timeout);
    if (!signal) {
        ADD_FAILURE() << "no " << member << " signal reached the owner";
        return Signal();
    }
    return *signal;
}

std::vector<Signal> AddonTest::pendingSignals(const std::string &member) {
    std::vector<Signal> matching;
    // The whole queue is taken, so signals of other members are dropped here and a later call
    // won't find them.
    for (auto &signal : owner->drainSignals()) {
        if (signal.member == member) {
            matching.push_back(std::move(signal));
        }
    }
    return matching;
}

fcitx::InputContext *AddonTest::newTestField(const std::string &program) {
    return host->onLoop([this, &program] {
        auto &instance = host->instance();
        auto *frontend = instance.addonManager().addon("testfrontend");
        // The frontend gives back only a UUID, so the pointer is looked up from it within the same
        // closure.
        const auto uuid =
            frontend->call<fcitx::ITestFrontend::createInputContext>(program);
        return instance.inputContextManager().findByUUID(uuid);
    });
}

EditorField *AddonTest::newEditor(const std::string &program,
                                  const std::string &display) {
    return host->onLoop([this, &program, &display] {
        return new EditorField(host->instance().inputContextManager(), program,
                               display);
    });
}

EditorField *AddonTest::focusedEditor(const std::string &program,
                                      const std::string &display,
                                      const std::string &text,
                                      fcitx::CapabilityFlags flags,
                                      std::optional<unsigned> cursor) {
    auto *editor = newEditor(program, display);
    // One closure holds all the steps, so no other event of the loop sees the field half prepared.
    host->onLoop([&] {
        editor->setCapabilityFlags(flags);
        if (cursor) {
            // Cursor and anchor are the same, so nothing is selected: "abc" with cursor 1 gives
            // (1, 1).
            editor->setBuffer(text, *cursor, *cursor);
        } else {
            editor->setBuffer(text);
        }
        editor->focusIn();
        editor->report();
    });
    return editor;
}

void AddonTest::report(EditorField *editor) {
    host->onLoop([editor] { editor->report(); });
}

std::string AddonTest::buffer(EditorField *editor) {
    return host->onLoop([editor] { return editor->buffer(); });
}

Panel AddonTest::panel(fcitx::InputContext *ic) {
    return host->onLoop([ic] {
        // The texts become plain strings on the loop, so the test compares a snapshot and not live
        // state.
        const auto &p = ic->inputPanel();
        return Panel{p.auxUp().toString(), p.preedit().toString(),
                     p.auxDown().toString()};
    });
}

std::ostream &operator<<(std::ostream &os, const Panel &panel) {
    return os << "[" << panel.up << "|" << panel.pre << "|" << panel.down
              << "]";
}

void AddonTest::focusIn(fcitx::InputContext *ic) {
    host->onLoop([ic] { ic->focusIn(); });
}

void AddonTest::focusOut(fcitx::InputContext *ic) {
    host->onLoop([ic] { ic->focusOut(); });
}

void AddonTest::destroy(fcitx::InputContext *ic) {
    // The pointer dangles afterwards; commitsTo() may still be asked about it, the other helpers
    // may not.
    host->onLoop([ic] { delete ic; });
}

void AddonTest::setCapabilities(fcitx::InputContext *ic,
                                fcitx::CapabilityFlags flags) {
    host->onLoop([ic, flags] { ic->setCapabilityFlags(flags); });
}

std::vector<std::string> AddonTest::commitsTo(fcitx::InputContext *ic) {
    return host->onLoop([this, ic] {
        std::vector<std::string> texts;
        for (const auto &[context, text] : commits_) {
            if (context == ic) {
                texts.push_back(text);
            }
        }
        return texts;
    });
}

} // namespace vestrel::testing
