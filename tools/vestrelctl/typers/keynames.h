// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The typers' ways of naming keys: X keysym names (xdotool, wtype, dotool's
// x: names), Linux input event names and codes (ydotool, dotool), and the
// key a character is typed with. Keys are given as on a US layout.
#ifndef VESTRELCTL_TYPERS_KEYNAMES_H
#define VESTRELCTL_TYPERS_KEYNAMES_H

#include "plan.h"

#include <optional>
#include <string>
#include <vector>

namespace vestrelctl::typers {

// A keysym name as xkbcommon knows it ("Return", "BackSpace", "a",
// "Shift_L"), exactly or in any case; the modifier keysyms (Control, Shift,
// Alt, Meta, Super, left or right) are modifiers. None when unknown, and
// for AltGr, Hyper and the lock modifiers, which no chord can carry.
std::optional<Key> keysymKey(const std::string &name, bool anyCase);

// A Linux input event key name without its KEY_ prefix, in any case
// ("enter", "backspace", "leftctrl") or one of the modifier words ctrl,
// shift, alt, super and meta; or its code (28, 14, 29).
std::optional<Key> linuxKey(const std::string &name);
std::optional<Key> linuxKeyByCode(int code);

// The key that types `c`, by its keysym.
Key characterKey(char32_t c);

// The names in a chord, "ctrl+shift+a" giving ctrl, shift and a; a name
// is empty where two '+' meet or one ends the chord.
std::vector<std::string> chordNames(const std::string &chord);

// ASCII letters in lower case, the rest as it is.
std::string lowered(std::string text);

} // namespace vestrelctl::typers

#endif // VESTRELCTL_TYPERS_KEYNAMES_H
