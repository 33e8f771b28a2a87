// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "waylandflusher.h"

#include "guards.h"

#include <wayland-client.h>

#include <string_view>

namespace vestrel {

namespace {

// Off only in the build that measures the platform's own delivery.
constexpr bool flushes = VESTREL_WAYLAND_FLUSH;

} // namespace

void WaylandFlusher::follow(fcitx::AddonInstance *wayland) {
    if (!wayland) {
        return;
    }
    created_ =
        wayland->call<fcitx::IWaylandModule::addConnectionCreatedCallback>(
            [this](const std::string &, wl_display *display,
                   fcitx::FocusGroup *group) {
                guarded("подключении Wayland",
                        [this, display, group] { displays_[group] = display; });
            });
    closed_ = wayland->call<fcitx::IWaylandModule::addConnectionClosedCallback>(
        [this](const std::string &, wl_display *display) {
            guarded("отключении Wayland", [this, display] {
                std::erase_if(displays_, [display](const auto &entry) {
                    return entry.second == display;
                });
            });
        });
}

void WaylandFlusher::flush(fcitx::InputContext *ic) const {
    if (auto *display = displayOf(ic); flushes && display) {
        wl_display_flush(display);
    }
}

// A context of the D-Bus route may share the focus group of a native one
// ("wayland", "wayland_v2") but reaches its client over the bus.
wl_display *WaylandFlusher::displayOf(fcitx::InputContext *ic) const {
    if (std::string_view(ic->frontend()).substr(0, 7) != "wayland") {
        return nullptr;
    }
    auto display = displays_.find(ic->focusGroup());
    return display == displays_.end() ? nullptr : display->second;
}

} // namespace vestrel
