// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The native Wayland input-method routes queue what is sent outside their
// own event handling until something else flushes the connection; what the
// addon sends comes from a bus call or a timer, so it flushes itself.
#ifndef VESTREL_ADDON_WAYLANDFLUSHER_H
#define VESTREL_ADDON_WAYLANDFLUSHER_H

#include <fcitx-utils/handlertable.h>
#include <fcitx/addoninstance.h>
#include <fcitx/focusgroup.h>
#include <fcitx/inputcontext.h>
#include <wayland_public.h>

#include <memory>
#include <unordered_map>

namespace vestrel {

class WaylandFlusher {
public:
    // Follows the connections of the "wayland" addon; without it (no
    // Wayland session) there is nothing to flush.
    void follow(fcitx::AddonInstance *wayland);
    // The context is on a native Wayland route with a known connection.
    bool native(fcitx::InputContext *ic) const {
        return displayOf(ic) != nullptr;
    }
    // Sends what is queued on the context's connection, if it has one.
    void flush(fcitx::InputContext *ic) const;

private:
    wl_display *displayOf(fcitx::InputContext *ic) const;

    // By the focus group of their contexts; declared first so that the
    // callbacks go before it.
    std::unordered_map<fcitx::FocusGroup *, wl_display *> displays_;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::WaylandConnectionCreated>>
        created_;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::WaylandConnectionClosed>>
        closed_;
};

} // namespace vestrel

#endif // VESTREL_ADDON_WAYLANDFLUSHER_H
