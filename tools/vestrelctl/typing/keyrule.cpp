// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "keyrule.h"

#include <algorithm>
#include <variant>

namespace vestrelctl {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Decides, without waiting or touching the bus, how long text must hold back after a forwarded
// key. The chord tests say which effects a key may have, `signOf` sorts each incoming signal, and
// `waitEnd` turns the latest sign into a deadline, to be worked out again after every sign.
bool keysKeepOrder(const std::string &frontend) {
    return frontend == "xim";
}

namespace {

std::string keyOf(const std::string &chord) {
    // Without a '+', rfind gives npos, and adding 1 wraps to 0, so the whole chord is the key.
    return chord.substr(chord.rfind('+') + 1);
}

} // namespace

bool movesFocus(const std::string &chord) {
    const auto key = keyOf(chord);
    return key == "Tab" || key == "ISO_Left_Tab";
}

bool changesField(const std::string &chord) {
    const auto key = keyOf(chord);
    return key == "BackSpace" || key == "Delete" || movesFocus(chord);
}

KeySign signOf(const InputSignal &signal, const SentKey &keys) {
    if (const auto *shown = std::get_if<KeysShownSignal>(&signal.what)) {
        // A report from another field says nothing about these keys.
        return shown->focus == keys.focus ? KeySign::shown : KeySign::none;
    }
    if (const auto *focus = std::get_if<FocusSignal>(&signal.what)) {
        if (!focus->live) {
            return KeySign::focusLeft;
        }
        // The field the keys went to gaining focus is no news.
        return focus->focus != keys.focus ? KeySign::focusCame : KeySign::none;
    }
    return KeySign::none;
}

Clock::time_point waitEnd(const SentKey &keys, KeySign last,
                          Clock::time_point lastAt, const KeyWaits &waits) {
    const auto longest = keys.at + milliseconds(waits.longestMs);
    const auto unseen = milliseconds(waits.unseenMs);
    const auto expected = milliseconds(waits.expectedMs);
    const auto quiet = milliseconds(waits.quietMs);
    // With the default waits, a Tab sent at 0 waits until 500; shown at 30 moves that to 530,
    // focus leaving at 200 to 300, and focus arriving at 210 to 230.
    switch (last) {
    case KeySign::none:
        return keys.at + (keys.changeField ? expected : unseen);
    case KeySign::shown:
        // The field took the keys; a focus they move comes later.
        return std::min(longest, lastAt + (keys.moveFocus ? expected : quiet));
    case KeySign::focusLeft:
        return std::min(longest, lastAt + unseen);
    case KeySign::focusCame:
        break;
    }
    return std::min(longest, lastAt + quiet);
}

} // namespace vestrelctl
