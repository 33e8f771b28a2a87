// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The floor of the benchmarks: an addon whose one method commits a string
// into the focused context and returns, with no check, no plan and no
// ticket. What it costs is what any text reaching an application costs.
#include <dbus_public.h>
#include <fcitx-utils/dbus/bus.h>
#include <fcitx-utils/dbus/objectvtable.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addoninstance.h>
#include <fcitx/addonmanager.h>
#include <fcitx/inputcontext.h>
#include <fcitx/instance.h>

namespace {

class FloorObject : public fcitx::dbus::ObjectVTable<FloorObject> {
public:
    explicit FloorObject(fcitx::Instance *instance) : instance(instance) {}

    bool commit(const std::string &text) {
        auto *ic = instance->mostRecentInputContext();
        if (!ic || !ic->hasFocus()) {
            return false;
        }
        ic->commitString(text);
        return true;
    }

private:
    fcitx::Instance *instance;
    FCITX_OBJECT_VTABLE_METHOD(commit, "Commit", "s", "b");
};

class FloorAddon : public fcitx::AddonInstance {
public:
    explicit FloorAddon(fcitx::Instance *instance) : object(instance) {
        if (auto *dbus = instance->addonManager().addon("dbus", true)) {
            dbus->call<fcitx::IDBusModule::bus>()->addObjectVTable(
                "/vestrel/Floor", "vestrel.Floor1", object);
        }
    }

private:
    FloorObject object;
};

class FloorAddonFactory : public fcitx::AddonFactory {
public:
    fcitx::AddonInstance *create(fcitx::AddonManager *manager) override {
        return new FloorAddon(manager->instance());
    }
};

} // namespace

FCITX_ADDON_FACTORY(FloorAddonFactory);
