// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// What the framework's frontends make of a forwarded key, by the name of
// the frontend.
#ifndef VESTREL_ADDON_KEYROUTES_H
#define VESTREL_ADDON_KEYROUTES_H

#include <string_view>

namespace vestrel {

// Input-method-v2 forwards a key through the daemon's virtual keyboard,
// which sends no modifiers with it: ctrl+a would arrive as "a".
inline bool keepsModifiers(std::string_view frontend) {
    return frontend != "wayland_v2";
}

// The native Wayland frontends follow a forwarded press with its release
// themselves; a release of ours would come on top, and weston's editor
// acts on releases.
inline bool releasesItself(std::string_view frontend) {
    return frontend == "wayland" || frontend == "wayland_v2";
}

} // namespace vestrel

#endif // VESTREL_ADDON_KEYROUTES_H
