// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "xfocus.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>
#include <xcb/xcb.h>

namespace vestrelctl {
namespace {

// Finds the PID behind the X input focus by asking the X server, one round trip at a time, about
// the focused window and then its ancestors. focusedWindowPid drives the walk: property fetches a
// window's PID and onThisMachine decides whether that number counts here. The connection and the
// replies sit in unique_ptrs, so an early return frees them too.
struct Disconnect {
    void operator()(xcb_connection_t *x) const { xcb_disconnect(x); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> Owned<Reply> own(Reply *reply) {
    return Owned<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t *x, const char *name) {
    // The 1 is only_if_exists: an unknown name gives XCB_ATOM_NONE instead of creating an atom.
    const auto reply = own(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 1, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The bytes of the window's property `name` of `type`; empty when the
// window has none.
std::string property(xcb_connection_t *x, xcb_window_t window, xcb_atom_t name,
                     xcb_atom_t type) {
    // The length counts 32-bit units, so at most 4096 bytes come back.
    const auto reply = own(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->type != type) {
        return {};
    }
    return std::string(
        static_cast<const char *>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
}

bool onThisMachine(xcb_connection_t *x, xcb_window_t window) {
    const std::string machine =
        property(x, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING);
    char host[256] = {};
    // The last byte stays zero, so a cut name is still terminated.
    gethostname(host, sizeof host - 1);
    // A window that names no machine counts as local; c_str() ends the comparison at the first NUL
    // in the property.
    return machine.empty() || machine.c_str() == std::string(host);
}

} // namespace

std::optional<uint32_t> focusedWindowPid() {
    Connection x(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(x.get())) {
        return std::nullopt;
    }
    const auto focus = own(xcb_get_input_focus_reply(
        x.get(), xcb_get_input_focus(x.get()), nullptr));
    if (!focus || focus->focus == XCB_NONE ||
        focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        return std::nullopt;
    }
    const xcb_atom_t pidAtom = atom(x.get(), "_NET_WM_PID");
    for (xcb_window_t window = focus->focus; window != XCB_NONE;) {
        const std::string pid =
            property(x.get(), window, pidAtom, XCB_ATOM_CARDINAL);
        // One CARDINAL is exactly four bytes; an absent property gives none and the walk goes on.
        if (pid.size() == sizeof(uint32_t)) {
            if (!onThisMachine(x.get(), window)) {
                return std::nullopt;
            }
            uint32_t value = 0;
            std::memcpy(&value, pid.data(), sizeof value);
            return value;
        }
        const auto tree = own(xcb_query_tree_reply(
            x.get(), xcb_query_tree(x.get(), window), nullptr));
        // Stops below the root, which belongs to no application.
        if (!tree || tree->parent == tree->root) {
            break;
        }
        window = tree->parent;
    }
    return std::nullopt;
}

} // namespace vestrelctl
