// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// A stand-in for Fcitx5's "wayland" addon in the in-process tests. It
// offers the connection callbacks of the real module and one function of
// its own, through which a test announces a connection; with the
// environment variable VESTREL_STANDIN_WAYLAND=bare it offers no function
// at all.
#ifndef VESTREL_TEST_STANDINWAYLAND_H
#define VESTREL_TEST_STANDINWAYLAND_H

#include <wayland_public.h>

FCITX_ADDON_DECLARE_FUNCTION(WaylandModule, announceConnection,
                             void(wl_display *, fcitx::FocusGroup *));

#endif // VESTREL_TEST_STANDINWAYLAND_H
