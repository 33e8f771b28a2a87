// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "chords.h"

#include "requestlimits.h"

#include <fcitx-utils/charutils.h>
#include <fcitx-utils/key.h>
#include <fcitx-utils/utf8.h>

#include <algorithm>
#include <unordered_map>

namespace vestrel {

namespace {

// Longer than any keysym or modifier name: not worth folding and looking
// up.
constexpr size_t longestName = 64;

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
    if (name.size() > longestName) {
        return nullptr;
    }
    const auto lower = folded(name);
    for (const auto &modifier : modifiers) {
        if (lower == modifier.name) {
            return &modifier;
        }
    }
    return nullptr;
}

fcitx::KeySym keyNamed(const std::string &name) {
    if (name.size() > longestName) {
        return FcitxKey_None;
    }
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

// One chord, or the refusal that names what is wrong with it. Read a
// part at a time: a request may be as large as the bus lets it be.
std::string readChord(const std::string &text, Chord &chord) {
    size_t from = 0;
    for (size_t plus; (plus = text.find('+', from)) != std::string::npos;
         from = plus + 1) {
        const std::string part = text.substr(from, plus - from);
        const auto *modifier = modifierNamed(part);
        if (!modifier) {
            return "нет такого модификатора: " + quoted(part) + " в " +
                   quoted(text);
        }
        chord.states |= static_cast<uint32_t>(modifier->state);
    }
    const std::string key = text.substr(from);
    const auto sym = keyNamed(key);
    if (sym == FcitxKey_None) {
        return "нет такой клавиши: " + quoted(key.empty() ? text : key);
    }
    chord.sym = sym;
    return {};
}

} // namespace

ChordList parseChords(const std::string &keys) {
    constexpr char blanks[] = " \t\r\n";
    ChordList list;
    for (size_t start = keys.find_first_not_of(blanks);
         start != std::string::npos && list.chords.size() <= maxChords;
         start = keys.find_first_not_of(blanks, start)) {
        const size_t end =
            std::min(keys.find_first_of(blanks, start), keys.size());
        Chord chord;
        list.refusal = readChord(keys.substr(start, end - start), chord);
        if (!list.refusal.empty()) {
            list.chords.clear();
            break;
        }
        list.chords.push_back(chord);
        start = end;
    }
    return list;
}

} // namespace vestrel
