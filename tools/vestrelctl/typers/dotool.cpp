// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "dotool.h"

#include "keynames.h"
#include "numbers.h"

#include <algorithm>
#include <sstream>

namespace vestrelctl::typers {
namespace {

// Translates one line of dotool's language at a time into steps for a typer. line() passes typed
// text on untouched, stores timing settings for later lines, and resolves key names through
// chord() and keyNamed() into presses and releases. The steps are gathered in plan_ and handed
// over by take(). Since plan_ and the four timings outlive a call, lines must be given in their
// input order.
std::vector<std::string> words(const std::string &text) {
    std::istringstream stream(text);
    std::vector<std::string> out;
    for (std::string word; stream >> word;) {
        out.push_back(word);
    }
    return out;
}

// The mouse lines of dotool: understood, but nothing here can move a
// pointer.
constexpr const char *mouseActions[] = {"click",    "buttondown", "buttonup",
                                        "wheel",    "hwheel",     "mouseto",
                                        "mousemove"};

// One key of a chord: a Linux key name, "x:" and an XKB keysym name, or
// "k:" and a Linux key code. An upper-case letter is that letter with
// shift.
std::vector<Key> keyNamed(const std::string &name) {
    // A prefixed name that does not resolve falls through to the error at the end; it is not tried
    // again as a plain key name.
    if (name.rfind("x:", 0) == 0) {
        if (const auto key = keysymKey(name.substr(2), true)) {
            return {*key};
        }
    } else if (name.rfind("k:", 0) == 0) {
        if (const auto code = wholeNumber(name.substr(2))) {
            if (const auto key = linuxKeyByCode(int(*code))) {
                return {*key};
            }
        }
    } else if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
        // Shift comes first so that it is already down when the letter is pressed. linuxKey must
        // know each letter from A to Z, as its result is dereferenced unchecked.
        return {{shift, ""}, *linuxKey(name)};
    } else if (name == "altgr") {
        throw TyperError("modifier 'altgr' cannot be sent");
    } else if (const auto key = linuxKey(name)) {
        return {*key};
    }
    throw TyperError("impossible key for layout: " + name);
}

} // namespace

// A timing not set counts as 0: a delay of 20 alone gives 20, and with a hold of 5 it gives 25.
int64_t DotoolReader::sum(const std::optional<int64_t> &delay,
                          const std::optional<int64_t> &hold) {
    return delay.value_or(0) + hold.value_or(0);
}

std::vector<Key> DotoolReader::chord(const std::string &text) const {
    std::vector<Key> keys;
    for (const auto &name : chordNames(text)) {
        const auto named = keyNamed(name);
        // One name can add two keys, as an upper-case letter brings its shift along.
        keys.insert(keys.end(), named.begin(), named.end());
    }
    return keys;
}

std::vector<Step> DotoolReader::line(const std::string &line) {
    // Tested before the line is split into words, which would collapse the spaces: "type  a" with
    // two spaces types a space and then "a".
    if (line.rfind("type ", 0) == 0) {
        plan_.text(line.substr(5),
                   static_cast<int32_t>(sum(typeDelay_, typeHold_)));
        return plan_.take();
    }
    const auto parts = words(line);
    if (parts.empty() || parts[0] == "type") {
        return {};
    }
    const std::string &action = parts[0];
    const std::vector<std::string> args(parts.begin() + 1, parts.end());
    std::optional<int64_t> *timing = action == "keydelay"    ? &keyDelay_
                                     : action == "keyhold"   ? &keyHold_
                                     : action == "typedelay" ? &typeDelay_
                                     : action == "typehold"  ? &typeHold_
                                                             : nullptr;
    if (timing) {
        const auto ms =
            args.size() == 1 ? decimalTimes(args[0], 1) : std::nullopt;
        // Checked before the assignment, so a bad value leaves the earlier setting in force.
        if (!ms) {
            throw TyperError(action + " takes milliseconds");
        }
        *timing = *ms;
        return {};
    }
    if (std::find(std::begin(mouseActions), std::end(mouseActions), action) !=
        std::end(mouseActions)) {
        throw TyperError(action + ": the pointer cannot be moved");
    }
    if (action != "key" && action != "keydown" && action != "keyup") {
        throw TyperError("unknown action: " + line);
    }
    std::vector<std::vector<Key>> chords;
    for (const auto &arg : args) {
        chords.push_back(chord(arg));
    }
    // Read whole before anything changes, so that a bad line changes
    // nothing.
    const int64_t pause = sum(keyDelay_, keyHold_);
    for (size_t i = 0; i < chords.size(); ++i) {
        // Pauses fall between chords only: three chords with a pause of 25 get two pauses, and
        // none follows the last.
        if (i > 0) {
            plan_.pause(pause);
        }
        // "key" passes both this test and the one below, so each chord is pressed and released
        // before the next begins; "keydown" and "keyup" pass one each.
        if (action != "keyup") {
            for (const auto &key : chords[i]) {
                plan_.press(key);
            }
        }
        if (action != "keydown") {
            for (const auto &key : chords[i]) {
                plan_.release(key);
            }
        }
    }
    return plan_.take();
}

} // namespace vestrelctl::typers
