// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "keynames.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cctype>
#include <iterator>

namespace vestrelctl::typers {
namespace {

// The keys of linux/input-event-codes.h that typing and editing use, with
// what they give on a US layout: a keysym, or (empty keysym) a modifier.
struct LinuxKey {
    // Codes rise through the table but leave gaps, such as 83 to 86, so linuxKeyByCode searches
    // for a code and does not index by it.
    int code;
    // Lower case, because linuxKey compares it with the lowered form of the name it is given.
    const char *name;
    // Empty rather than null for a modifier, since keyOf makes a std::string of it and a null
    // pointer can't become one.
    const char *keysym;
    uint8_t modifier;
};

// An entry has either a keysym or a modifier bit, never both; PlanBuilder relies on this to tell a
// key to send from one to hold. Two entries may share a keysym (sysrq and print both give Print),
// but names and codes must stay unique, as the lookups stop at the first match.
constexpr LinuxKey linuxKeys[] = {
    {1, "esc", "Escape", 0},
    {2, "1", "1", 0},
    {3, "2", "2", 0},
    {4, "3", "3", 0},
    {5, "4", "4", 0},
    {6, "5", "5", 0},
    {7, "6", "6", 0},
    {8, "7", "7", 0},
    {9, "8", "8", 0},
    {10, "9", "9", 0},
    {11, "0", "0", 0},
    {12, "minus", "minus", 0},
    {13, "equal", "equal", 0},
    {14, "backspace", "BackSpace", 0},
    {15, "tab", "Tab", 0},
    {16, "q", "q", 0},
    {17, "w", "w", 0},
    {18, "e", "e", 0},
    {19, "r", "r", 0},
    {20, "t", "t", 0},
    {21, "y", "y", 0},
    {22, "u", "u", 0},
    {23, "i", "i", 0},
    {24, "o", "o", 0},
    {25, "p", "p", 0},
    {26, "leftbrace", "bracketleft", 0},
    {27, "rightbrace", "bracketright", 0},
    {28, "enter", "Return", 0},
    {29, "leftctrl", "", ctrl},
    {30, "a", "a", 0},
    {31, "s", "s", 0},
    {32, "d", "d", 0},
    {33, "f", "f", 0},
    {34, "g", "g", 0},
    {35, "h", "h", 0},
    {36, "j", "j", 0},
    {37, "k", "k", 0},
    {38, "l", "l", 0},
    {39, "semicolon", "semicolon", 0},
    {40, "apostrophe", "apostrophe", 0},
    {41, "grave", "grave", 0},
    {42, "leftshift", "", shift},
    {43, "backslash", "backslash", 0},
    {44, "z", "z", 0},
    {45, "x", "x", 0},
    {46, "c", "c", 0},
    {47, "v", "v", 0},
    {48, "b", "b", 0},
    {49, "n", "n", 0},
    {50, "m", "m", 0},
    {51, "comma", "comma", 0},
    {52, "dot", "period", 0},
    {53, "slash", "slash", 0},
    {54, "rightshift", "", shift},
    {55, "kpasterisk", "KP_Multiply", 0},
    {56, "leftalt", "", alt},
    {57, "space", "space", 0},
    {58, "capslock", "Caps_Lock", 0},
    {59, "f1", "F1", 0},
    {60, "f2", "F2", 0},
    {61, "f3", "F3", 0},
    {62, "f4", "F4", 0},
    {63, "f5", "F5", 0},
    {64, "f6", "F6", 0},
    {65, "f7", "F7", 0},
    {66, "f8", "F8", 0},
    {67, "f9", "F9", 0},
    {68, "f10", "F10", 0},
    {69, "numlock", "Num_Lock", 0},
    {70, "scrolllock", "Scroll_Lock", 0},
    {71, "kp7", "KP_7", 0},
    {72, "kp8", "KP_8", 0},
    {73, "kp9", "KP_9", 0},
    {74, "kpminus", "KP_Subtract", 0},
    {75, "kp4", "KP_4", 0},
    {76, "kp5", "KP_5", 0},
    {77, "kp6", "KP_6", 0},
    {78, "kpplus", "KP_Add", 0},
    {79, "kp1", "KP_1", 0},
    {80, "kp2", "KP_2", 0},
    {81, "kp3", "KP_3", 0},
    {82, "kp0", "KP_0", 0},
    {83, "kpdot", "KP_Decimal", 0},
    {86, "102nd", "less", 0},
    {87, "f11", "F11", 0},
    {88, "f12", "F12", 0},
    {96, "kpenter", "KP_Enter", 0},
    {97, "rightctrl", "", ctrl},
    {98, "kpslash", "KP_Divide", 0},
    {99, "sysrq", "Print", 0},
    {100, "rightalt", "", alt},
    {102, "home", "Home", 0},
    {103, "up", "Up", 0},
    {104, "pageup", "Prior", 0},
    {105, "left", "Left", 0},
    {106, "right", "Right", 0},
    {107, "end", "End", 0},
    {108, "down", "Down", 0},
    {109, "pagedown", "Next", 0},
    {110, "insert", "Insert", 0},
    {111, "delete", "Delete", 0},
    {113, "mute", "XF86AudioMute", 0},
    {114, "volumedown", "XF86AudioLowerVolume", 0},
    {115, "volumeup", "XF86AudioRaiseVolume", 0},
    {117, "kpequal", "KP_Equal", 0},
    {119, "pause", "Pause", 0},
    {125, "leftmeta", "", super},
    {126, "rightmeta", "", super},
    {127, "compose", "Menu", 0},
    {163, "nextsong", "XF86AudioNext", 0},
    {164, "playpause", "XF86AudioPlay", 0},
    {165, "previoussong", "XF86AudioPrev", 0},
    {166, "stopcd", "XF86AudioStop", 0},
    {183, "f13", "F13", 0},
    {184, "f14", "F14", 0},
    {185, "f15", "F15", 0},
    {186, "f16", "F16", 0},
    {187, "f17", "F17", 0},
    {188, "f18", "F18", 0},
    {189, "f19", "F19", 0},
    {190, "f20", "F20", 0},
    {191, "f21", "F21", 0},
    {192, "f22", "F22", 0},
    {193, "f23", "F23", 0},
    {194, "f24", "F24", 0},
    {210, "print", "Print", 0},
};

// The left and right keys of a modifier carry the same bit, so the side is lost here: leftctrl and
// rightctrl both become a Key with ctrl and no keysym.
Key keyOf(const LinuxKey &entry) {
    return {entry.modifier, entry.keysym};
}

// The modifier keysyms a chord can carry.
uint8_t modifierOf(xkb_keysym_t keysym) {
    switch (keysym) {
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
        return ctrl;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
        return shift;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    // Meta counts as alt when named by keysym, while linuxKey takes the word "meta" and the
    // leftmeta key as super. The two ways of naming keys differ here, so don't merge their tables.
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
        return alt;
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
        return super;
    // No bit is 0, so keysymKey can read 0 as "an ordinary key".
    default:
        return 0;
    }
}

// These act as modifiers or locks but have no bit in Modifier. Without this check keysymKey would
// pass them on as ordinary keys, each sent as a chord of its own instead of changing the keys
// after it.
bool unchordable(xkb_keysym_t keysym) {
    switch (keysym) {
    case XKB_KEY_ISO_Level3_Shift:
    case XKB_KEY_ISO_Level5_Shift:
    case XKB_KEY_Mode_switch:
    case XKB_KEY_Hyper_L:
    case XKB_KEY_Hyper_R:
    case XKB_KEY_Shift_Lock:
    case XKB_KEY_ISO_Lock:
        return true;
    default:
        return false;
    }
}

// Goes from the keysym back to xkbcommon's own spelling, so that a name found in any case ends up
// written one way: "return" comes out as "Return".
std::string nameOf(xkb_keysym_t keysym) {
    char name[64];
    xkb_keysym_get_name(keysym, name, sizeof name);
    return name;
}

} // namespace

std::string lowered(std::string text) {
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // the bytes of non-ASCII UTF-8 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<std::string> chordNames(const std::string &chord) {
    std::vector<std::string> names;
    size_t from = 0;
    // The bound is <= so that a '+' at the end still yields an empty last name. For "a+" (size 2),
    // the first round pushes "a" and sets from to 2, the second pushes "" and sets it to 3, which
    // ends the loop. An empty chord gives one empty name.
    while (from <= chord.size()) {
        // find returns npos when no '+' is left; min turns that into the end of the string, so the
        // last name needs no case of its own.
        const size_t plus = std::min(chord.find('+', from), chord.size());
        names.push_back(chord.substr(from, plus - from));
        from = plus + 1;
    }
    return names;
}

std::optional<Key> keysymKey(const std::string &name, bool anyCase) {
    // The exact spelling comes first even when any case will do, because case tells some keysyms
    // apart: "a" and "A" are both names, and a search that ignores case could give the other one.
    xkb_keysym_t keysym =
        xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol && anyCase) {
        keysym =
            xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    }
    // Must come before the modifier test: these keysyms have no bit, so modifierOf would give 0
    // and they would be returned as plain keys.
    if (keysym == XKB_KEY_NoSymbol || unchordable(keysym)) {
        return std::nullopt;
    }
    // A modifier is returned with an empty keysym, so it can be held but adds no step when
    // pressed.
    if (const uint8_t modifier = modifierOf(keysym)) {
        return Key{modifier, ""};
    }
    return Key{0, nameOf(keysym)};
}

std::optional<Key> linuxKey(const std::string &name) {
    // Bare words name no side, and none of them is in linuxKeys, so the order of the two searches
    // doesn't affect the result.
    static const struct {
        const char *word;
        Modifier modifier;
    } modifierWords[] = {{"ctrl", ctrl},
                         {"shift", shift},
                         {"alt", alt},
                         {"super", super},
                         {"meta", super}};
    const std::string wanted = lowered(name);
    for (const auto &word : modifierWords) {
        if (wanted == word.word) {
            return Key{word.modifier, ""};
        }
    }
    // Digits are looked up as names here: "1" finds the key with code 2, while linuxKeyByCode(1)
    // finds esc. A caller has to decide first whether it holds a name or a code.
    const auto found = std::find_if(
        std::begin(linuxKeys), std::end(linuxKeys),
        [&](const LinuxKey &entry) { return wanted == entry.name; });
    if (found == std::end(linuxKeys)) {
        return std::nullopt;
    }
    return keyOf(*found);
}

std::optional<Key> linuxKeyByCode(int code) {
    const auto found =
        std::find_if(std::begin(linuxKeys), std::end(linuxKeys),
                     [&](const LinuxKey &entry) { return code == entry.code; });
    if (found == std::end(linuxKeys)) {
        return std::nullopt;
    }
    return keyOf(*found);
}

Key characterKey(char32_t c) {
    // The case of a letter is in its keysym, so 'A' gives "A" with no shift bit. The modifier is
    // 0, and textSteps takes only the keysym and adds the held modifiers itself.
    return {0, nameOf(xkb_utf32_to_keysym(c))};
}

} // namespace vestrelctl::typers
