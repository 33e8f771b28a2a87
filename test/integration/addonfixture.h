// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// One test's world: a private bus, a real instance with the addon loaded
// from the build tree, the companion application that owns vestrel.Vestrel
// and a stranger that does not.
#ifndef VESTREL_TEST_ADDONFIXTURE_H
#define VESTREL_TEST_ADDONFIXTURE_H

#include "buspeer.h"
#include "editorfield.h"
#include "instancehost.h"
#include "logcapture.h"
#include "privatebus.h"

#include <fcitx/inputcontext.h>
#include <fcitx/inputpanel.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vestrel::testing {

inline constexpr char companionName[] = "vestrel.Vestrel";
inline constexpr char accessDenied[] =
    "org.freedesktop.DBus.Error.AccessDenied";
inline constexpr char invalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr char deniedMessage[] =
    "звать может только владелец vestrel.Vestrel";

// The three text slots of a field's panel that a cue may use.
struct Panel {
    std::string up, pre, down;
    bool operator==(const Panel &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Panel &panel);

class AddonTest : public ::testing::Test {
protected:
    // `moreAddons` ("a,b") are enabled in the instance besides the usual.
    explicit AddonTest(const std::string &busPolicy = "",
                       const std::string &moreAddons = "");
    ~AddonTest() override;

    // A method call on the addon's object.
    // Unloads the addon with its instance and loads it afresh.
    void restartInstance();

    Reply call(BusPeer &peer, const std::string &method, Args args = Args());
    Reply ownerCall(const std::string &method, Args args = Args()) {
        return call(*owner, method, std::move(args));
    }
    // The focus number the addon hands out now.
    int32_t focusNumber();
    // The next signal of that member sent to the owner, or a failed test.
    Signal
    nextSignal(const std::string &member,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Signals the owner has received so far and not yet looked at.
    std::vector<Signal> pendingSignals(const std::string &member);

    // A field of Fcitx5's own test frontend.
    fcitx::InputContext *newTestField(const std::string &program = "app");
    EditorField *newEditor(const std::string &program,
                           const std::string &display);
    // An editor field holding `text`, the cursor at `cursor` (its end by
    // default), focused and its text told to the framework, as an
    // application does on focus-in.
    EditorField *focusedEditor(
        const std::string &program, const std::string &display,
        const std::string &text,
        fcitx::CapabilityFlags flags = fcitx::CapabilityFlag::SurroundingText,
        std::optional<unsigned> cursor = {});
    // The editor tells the framework its text, as after a change.
    void report(EditorField *editor);
    std::string buffer(EditorField *editor);
    Panel panel(fcitx::InputContext *ic);
    void focusIn(fcitx::InputContext *ic);
    void focusOut(fcitx::InputContext *ic);
    void destroy(fcitx::InputContext *ic);
    void setCapabilities(fcitx::InputContext *ic, fcitx::CapabilityFlags flags);
    // What the framework committed to that field, in order.
    std::vector<std::string> commitsTo(fcitx::InputContext *ic);
    std::vector<std::string> logMessages() {
        return LogCapture::global().messages("vestrel.cpp");
    }
    bool logged(const std::string &message) {
        const auto log = logMessages();
        return std::find(log.begin(), log.end(), message) != log.end();
    }

    PrivateBus bus;
    const std::string moreAddons;
    std::unique_ptr<InstanceHost> host;
    std::unique_ptr<BusPeer> owner;
    std::unique_ptr<BusPeer> stranger;

private:
    void startInstance();
    void stopInstance();

    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>> commitWatch_;
    std::vector<std::pair<fcitx::InputContext *, std::string>> commits_;
};

} // namespace vestrel::testing

#endif // VESTREL_TEST_ADDONFIXTURE_H
