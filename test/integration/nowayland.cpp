// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// An addon named "wayland" that offers none of the Wayland module's
// functions: asking it for one throws, as the framework does for an addon
// function that is missing.
#include <fcitx/addonfactory.h>
#include <fcitx/addoninstance.h>

namespace {

class NoWaylandFactory : public fcitx::AddonFactory {
public:
    fcitx::AddonInstance *create(fcitx::AddonManager *) override {
        return new fcitx::AddonInstance;
    }
};

} // namespace

FCITX_ADDON_FACTORY(NoWaylandFactory);
