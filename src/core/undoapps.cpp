// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "undoapps.h"

namespace vestrel {

namespace {

enum class DisplayKind { X11, Wayland };

struct UndoApp {
    const char *program;
    DisplayKind display;
};

// Debian's Telegram Desktop names itself "telegram-desktop", the upstream
// build "Telegram". Each editor here took fifty exact undos in a row, run
// after run, on its display through GTK's module.
constexpr UndoApp undoApps[] = {
    {"xed", DisplayKind::X11},
    {"Telegram", DisplayKind::X11},
    {"telegram-desktop", DisplayKind::X11},
    {"gedit", DisplayKind::X11},
    {"kate", DisplayKind::Wayland},
    {"Telegram", DisplayKind::Wayland},
    {"telegram-desktop", DisplayKind::Wayland},
    {"org.kde.kate", DisplayKind::Wayland},
    {"org.telegram.desktop", DisplayKind::Wayland},
    {"xed", DisplayKind::Wayland},
    {"gedit", DisplayKind::Wayland},
};

} // namespace

bool x11Display(const std::string &display) {
    return display.empty() || display.compare(0, 4, "x11:") == 0;
}

bool waylandDisplay(const std::string &display) {
    return display.compare(0, 8, "wayland:") == 0;
}

bool undoField(const std::string &program, const std::string &display) {
    DisplayKind kind;
    if (x11Display(display)) {
        kind = DisplayKind::X11;
    } else if (waylandDisplay(display)) {
        kind = DisplayKind::Wayland;
    } else {
        return false;
    }
    for (const auto &app : undoApps) {
        if (app.display == kind && program == app.program) {
            return true;
        }
    }
    return false;
}

} // namespace vestrel
