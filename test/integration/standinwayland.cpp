// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "standinwayland.h"

#include <fcitx-utils/handlertable.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addoninstance.h>

#include <cstdlib>
#include <string>

namespace {

// Plays the Wayland addon inside an in-process Fcitx5. The code under test registers callbacks
// through the exported functions, the handler tables keep them, and announceConnection runs the
// creation callbacks synchronously on the caller's thread. A callback added after an announcement
// is not told of it, so registration has to come first.
class WaylandModule : public fcitx::AddonInstance {
public:
    // The caller owns the returned entry, and destroying it takes the callback out of the table.
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::WaylandConnectionCreated>>
    addConnectionCreatedCallback(fcitx::WaylandConnectionCreated callback) {
        return created_.add(std::move(callback));
    }
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::WaylandConnectionClosed>>
    addConnectionClosedCallback(fcitx::WaylandConnectionClosed callback) {
        return closed_.add(std::move(callback));
    }
    void announceConnection(wl_display *display, fcitx::FocusGroup *group) {
        for (auto &callback : created_.view()) {
            callback("", display, group);
        }
    }

private:
    fcitx::HandlerTable<fcitx::WaylandConnectionCreated> created_;
    fcitx::HandlerTable<fcitx::WaylandConnectionClosed> closed_;
    FCITX_ADDON_EXPORT_FUNCTION(WaylandModule, addConnectionCreatedCallback);
    FCITX_ADDON_EXPORT_FUNCTION(WaylandModule, addConnectionClosedCallback);
    FCITX_ADDON_EXPORT_FUNCTION(WaylandModule, announceConnection);
};

class StandInWaylandFactory : public fcitx::AddonFactory {
public:
    fcitx::AddonInstance *create(fcitx::AddonManager *) override {
        const char *variant = std::getenv("VESTREL_STANDIN_WAYLAND");
        // The null test comes first because a std::string cannot be built from a null pointer. An
        // unset variable therefore gives the full module.
        if (variant && std::string(variant) == "bare") {
            return new fcitx::AddonInstance;
        }
        return new WaylandModule;
    }
};

} // namespace

FCITX_ADDON_FACTORY(StandInWaylandFactory);
