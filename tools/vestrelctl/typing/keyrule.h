// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// When the text after forwarded keys may go in. A forwarded key joins the
// application's own event queue while a commit is applied as it arrives,
// so a text sent too soon lands before the keys. The application tells
// nothing when it has handled a key, but a key that changed the field
// shows in what the field reports next: a Tab moves the focus (Focus), a
// BackSpace or Return moves the cursor or resets the input (KeysShown). A
// key that changes nothing shows nothing: the wait for it is bounded.
#ifndef VESTRELCTL_KEYRULE_H
#define VESTRELCTL_KEYRULE_H

#include "replies.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace vestrelctl {

// How long a wait for keys lasts, in milliseconds.
struct KeyWaits {
    // Without any sign of keys that may change nothing (Escape, an arrow,
    // Return in a single-line field): what such a key costs.
    int32_t unseenMs = 100;
    // For the sign of keys that change a field holding text (BackSpace,
    // Delete), and for the focus a Tab moves once the field has taken it.
    int32_t expectedMs = 500;
    // After the last sign: the reports of one key follow one another this
    // closely.
    int32_t quietMs = 20;
    // In all, however many signs come.
    int32_t longestMs = 1000;
};

// A key sent to a field, and when.
struct SentKey {
    int32_t focus = 0;
    std::string frontend;
    std::chrono::steady_clock::time_point at;
    // A BackSpace, Delete or Tab.
    bool changeField = false;
    // A Tab: the focus may move. Firefox reports its cursor as it takes a
    // key, and moves the focus up to 200 ms later.
    bool moveFocus = false;
};

// The last sign of the keys so far.
enum class KeySign {
    none,
    // The field reported a change.
    shown,
    // The focus left the field; the next one may gain it next.
    focusLeft,
    // A field gained focus.
    focusCame,
};

// Whether keys sent through `frontend` reach the application in order
// with commits, so that no wait is needed (XIM hands both to the client
// in one stream).
bool keysKeepOrder(const std::string &frontend);

// Whether `chord` ("shift+Tab") is a key that moves the focus.
bool movesFocus(const std::string &chord);

// Whether `chord` ("ctrl+BackSpace") changes a field that holds text, or
// moves the focus out of it.
bool changesField(const std::string &chord);

// What `signal` tells of the keys: none when it is no sign of them.
KeySign signOf(const InputSignal &signal, const SentKey &keys);

// When the wait ends, given the last sign and when it came.
std::chrono::steady_clock::time_point
waitEnd(const SentKey &keys, KeySign last,
        std::chrono::steady_clock::time_point lastAt,
        const KeyWaits &waits = {});

} // namespace vestrelctl

#endif // VESTRELCTL_KEYRULE_H
