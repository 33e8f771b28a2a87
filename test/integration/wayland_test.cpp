// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Fields of the native Wayland routes, on a connection that the stand-in
// "wayland" addon announces: a socket pair of the test's own.
#include "addonfixture.h"
#include "standinwayland.h"

#include <fcitx/addonmanager.h>
#include <fcitx/event.h>

#include <sys/socket.h>
#include <unistd.h>

namespace vestrel::testing {
namespace {

class WaylandTest : public AddonTest {
protected:
    WaylandTest() : AddonTest("", "wayland") {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets),
                  0);
        display = wl_display_connect_to_fd(sockets[0]);
        EXPECT_NE(display, nullptr);
        host->onLoop([this] {
            updates = host->instance().watchEvent(
                fcitx::EventType::InputContextUpdateUI,
                fcitx::EventWatcherPhase::PreInputMethod,
                [this](fcitx::Event &event) {
                    auto &update =
                        static_cast<fcitx::InputContextUpdateUIEvent &>(event);
                    if (update.component() ==
                        fcitx::UserInterfaceComponent::InputPanel) {
                        immediate.emplace_back(update.inputContext(),
                                               update.immediate());
                    }
                });
        });
    }
    ~WaylandTest() override {
        host->onLoop([this] { updates.reset(); });
        wl_display_disconnect(display);
        close(sockets[1]);
    }

    // A focused field of that frontend, in a focus group whose connection
    // the stand-in announces.
    EditorField *field(const char *frontend) {
        auto *editor = newEditor("", "wayland:");
        host->onLoop([this, editor, frontend] {
            editor->frontendName = frontend;
            host->instance()
                .addonManager()
                .addon("wayland")
                ->call<fcitx::IWaylandModule::announceConnection>(
                    display, editor->focusGroup());
            editor->focusIn();
        });
        return editor;
    }
    std::vector<bool> updatesOf(fcitx::InputContext *ic) {
        return host->onLoop([this, ic] {
            std::vector<bool> found;
            for (const auto &[context, now] : immediate) {
                if (context == ic) {
                    found.push_back(now);
                }
            }
            return found;
        });
    }

    int sockets[2] = {-1, -1};
    wl_display *display = nullptr;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>> updates;
    std::vector<std::pair<fcitx::InputContext *, bool>> immediate;
};

// The panel of a native Wayland context is drawn by the daemon on that
// context's connection, which the addon flushes right after its update:
// the update must run then, not a turn of the loop later. A context of the
// D-Bus route is told over the bus and keeps the framework's deferred
// update.
TEST_F(WaylandTest, PanelUpdatesAreImmediateOnTheNativeRoutesOnly) {
    const struct {
        const char *frontend;
        bool immediate;
    } cases[] = {
        {"wayland", true},
        {"wayland_v2", true},
        {"dbus", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frontend);
        auto *editor = field(c.frontend);
        ASSERT_EQ(ownerCall("Cue", Args().s("слушаю").s("").s("")).i(0), 0);
        ASSERT_EQ(ownerCall("CueOff").i(0), 0);
        EXPECT_EQ(updatesOf(editor), std::vector<bool>(2, c.immediate));
    }
}

} // namespace
} // namespace vestrel::testing
