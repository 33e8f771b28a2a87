// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "wtype.h"

#include "keynames.h"
#include "numbers.h"

namespace vestrelctl::typers {
namespace {

// wtype's modifier names. Caps Lock and AltGr change what keys mean rather
// than ride along with them, and no chord carries them.
Key modifierNamed(const std::string &name) {
    // Names are matched in exact case. "logo" and "win" are the same modifier, so either one
    // releases what the other pressed.
    static const struct {
        const char *name;
        Modifier modifier;
    } names[] = {{"shift", shift},
                 {"ctrl", ctrl},
                 {"logo", super},
                 {"win", super},
                 {"alt", alt}};
    for (const auto &entry : names) {
        if (name == entry.name) {
            return {entry.modifier, ""};
        }
    }
    // Kept apart from unknown names so that the message tells a real modifier from a misspelt one.
    if (name == "capslock" || name == "altgr") {
        throw TyperError("modifier '" + name + "' cannot be sent");
    }
    throw TyperError("invalid modifier name '" + name + "'");
}

Key keyNamed(const std::string &name) {
    // Case is ignored if the exact name is unknown, so "return" works as "Return".
    const auto key = keysymKey(name, true);
    if (!key) {
        throw TyperError("unknown key '" + name + "'");
    }
    return *key;
}

int64_t milliseconds(const std::string &option, const std::string &value) {
    // Digits only: "50" is taken, "50ms" is refused.
    const auto ms = wholeNumber(value);
    if (!ms) {
        throw TyperError(option + " takes milliseconds, not '" + value + "'");
    }
    return *ms;
}

} // namespace

// Goes through the arguments once, each acting on the plan and the pace as they stand at that
// point. For "-M ctrl c -m ctrl", the press holds ctrl, the text "c" becomes the key ctrl+c, and
// the release lets go.
std::vector<Step> readWtype(const std::vector<std::string> &args) {
    if (args.empty()) {
        throw TyperError("usage: wtype [OPTION_OR_TEXT]... -- [TEXT]...");
    }
    PlanBuilder plan;
    int32_t pace = 0;
    bool stdinSeen = false;
    bool onlyText = false;
    const auto typeStdin = [&] {
        if (stdinSeen) {
            throw TyperError("stdin place-holder can only appear once");
        }
        stdinSeen = true;
        plan.input("-", pace);
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // A lone "-" means standard input, but after "--" it is text like the rest.
        if (onlyText || arg.size() < 2 || arg[0] != '-') {
            if (arg == "-" && !onlyText) {
                typeStdin();
            } else {
                plan.text(arg, pace);
            }
            continue;
        }
        if (arg == "--") {
            onlyText = true;
            continue;
        }
        // An option is exactly two characters, so "-d50" is refused and the value must be its own
        // argument. The letters here must match the switch below, which has no default.
        if (arg.size() != 2 ||
            std::string("MmPpkds").find(arg[1]) == std::string::npos) {
            throw TyperError("unknown option '" + arg +
                             "' (a text that starts with '-' goes after --)");
        }
        if (i + 1 >= args.size()) {
            throw TyperError("missing argument to " + arg);
        }
        // The argument after an option is its value even if it begins with '-', and the loop then
        // passes over it.
        const std::string &value = args[++i];
        switch (arg[1]) {
        case 'M':
            plan.press(modifierNamed(value));
            break;
        case 'm':
            plan.release(modifierNamed(value));
            break;
        case 'P':
            // An ordinary key is sent here, with the modifiers held now, and its -p then adds
            // nothing.
            plan.press(keyNamed(value));
            break;
        case 'p':
            plan.release(keyNamed(value));
            break;
        case 'k':
            plan.tap(keyNamed(value));
            break;
        case 'd':
            // Fits an int32_t, as wholeNumber stops at 86400000. Only texts and input after this
            // option get the new pace.
            pace = static_cast<int32_t>(milliseconds(arg, value));
            break;
        case 's':
            plan.pause(milliseconds(arg, value));
            break;
        }
    }
    return plan.take();
}

} // namespace vestrelctl::typers
