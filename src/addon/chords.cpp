// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "chords.h"

#include "requestlimits.h"

#include <fcitx-utils/charutils.h>
#include <fcitx-utils/key.h>
#include <fcitx-utils/stringutils.h>
#include <fcitx-utils/utf8.h>

#include <unordered_map>

namespace vestrel {

namespace {

struct Modifier {
    const char *name;
    fcitx::KeyState state;
    // The key pressed when the modifier is named alone.
    fcitx::KeySym key;
};

constexpr Modifier modifiers[] = {
    {"ctrl", fcitx::KeyState::Ctrl, FcitxKey_Control_L},
    {"control", fcitx::KeyState::Ctrl, FcitxKey_Control_L},
    {"shift", fcitx::KeyState::Shift, FcitxKey_Shift_L},
    {"alt", fcitx::KeyState::Alt, FcitxKey_Alt_L},
    {"super", fcitx::KeyState::Super, FcitxKey_Super_L},
    {"meta", fcitx::KeyState::Super, FcitxKey_Super_L},
    {"logo", fcitx::KeyState::Super, FcitxKey_Super_L},
};

// The keystroke typers' own names for keys X calls otherwise.
const std::unordered_map<std::string, fcitx::KeySym> typerNames = {
    {"enter", FcitxKey_Return},
    {"esc", FcitxKey_Escape},
    {"del", FcitxKey_Delete},
};

std::string folded(std::string name) {
    for (auto &c : name) {
        c = fcitx::charutils::tolower(c);
    }
    return name;
}

// Every keysym name the framework knows, folded to lower case; of names
// that fold alike the lowest keysym wins. Made on first use.
const std::unordered_map<std::string, fcitx::KeySym> &foldedNames() {
    static const auto names = [] {
        std::unordered_map<std::string, fcitx::KeySym> map;
        const std::pair<uint32_t, uint32_t> ranges[] = {
            {0x20, 0x2100},
            {0xfd00, 0x10000},
            {0x1000100, 0x1010000},
            {0x1008fe00, 0x10090000},
        };
        for (const auto &[from, to] : ranges) {
            for (uint32_t sym = from; sym < to; ++sym) {
                const auto key = static_cast<fcitx::KeySym>(sym);
                auto name = fcitx::Key::keySymToString(key);
                if (!name.empty()) {
                    map.emplace(folded(std::move(name)), key);
                }
            }
        }
        return map;
    }();
    return names;
}

const Modifier *modifierNamed(const std::string &name) {
    const auto lower = folded(name);
    for (const auto &modifier : modifiers) {
        if (lower == modifier.name) {
            return &modifier;
        }
    }
    return nullptr;
}

fcitx::KeySym keyNamed(const std::string &name) {
    // Exact first: "a" and "A" are different keys.
    if (auto sym = fcitx::Key::keySymFromString(name); sym != FcitxKey_None) {
        return sym;
    }
    const auto lower = folded(name);
    if (auto *modifier = modifierNamed(lower)) {
        return modifier->key;
    }
    for (const auto *table : {&typerNames, &foldedNames()}) {
        if (auto it = table->find(lower); it != table->end()) {
            return it->second;
        }
    }
    return FcitxKey_None;
}

// The name as the refusal quotes it; a long one is cut short.
std::string quoted(const std::string &name) {
    constexpr size_t shown = 64;
    if (fcitx::utf8::length(name) <= shown) {
        return "«" + name + "»";
    }
    auto end = fcitx::utf8::nextNChar(name.begin(), shown);
    return "«" + std::string(name.begin(), end) + "…»";
}

// One chord, or the refusal that names what is wrong with it.
std::string readChord(const std::string &text, Chord &chord) {
    const auto parts = fcitx::stringutils::split(
        text, "+", fcitx::stringutils::SplitBehavior::KeepEmpty);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto *modifier = modifierNamed(parts[i]);
        if (!modifier) {
            return "нет такого модификатора: " + quoted(parts[i]) + " в " +
                   quoted(text);
        }
        chord.states |= static_cast<uint32_t>(modifier->state);
    }
    const auto sym = keyNamed(parts.back());
    if (sym == FcitxKey_None) {
        return "нет такой клавиши: " +
               quoted(parts.back().empty() ? text : parts.back());
    }
    chord.sym = sym;
    return {};
}

} // namespace

ChordList parseChords(const std::string &keys) {
    ChordList list;
    for (const auto &text : fcitx::stringutils::split(keys, " \t\r\n")) {
        if (list.chords.size() > maxChords) {
            break;
        }
        Chord chord;
        list.refusal = readChord(text, chord);
        if (!list.refusal.empty()) {
            list.chords.clear();
            break;
        }
        list.chords.push_back(chord);
    }
    return list;
}

} // namespace vestrel
