// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// What a keystroke typer's command line asks for, read into steps that the
// addon can carry out: text to commit, key chords to send, pauses, input to
// read as it comes, and window commands only the real xdotool can run. A
// command line is read whole into a plan before any step runs, so that one
// that is not understood types nothing.
#ifndef VESTRELCTL_TYPERS_PLAN_H
#define VESTRELCTL_TYPERS_PLAN_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vestrelctl::typers {

// The modifiers a chord can carry, as bits.
enum Modifier : uint8_t {
    ctrl = 1,
    shift = 2,
    alt = 4,
    super = 8,
};

// A key as a typer names it: a modifier, or a keysym as xkbcommon spells
// its name.
struct Key {
    uint8_t modifier = 0;
    std::string keysym;
};

struct Chord {
    uint8_t modifiers = 0;
    std::string keysym;
};

// "ctrl+shift+Left": the modifiers in a fixed order, then the key.
std::string chordText(const Chord &chord);

struct Step {
    enum class Kind {
        text,
        key,
        pause,
        // Read `text` (a path, "-" for standard input) and type what comes
        // as it comes.
        input,
        // Hand `args` to the real xdotool.
        xdotool,
    };
    Kind kind = Kind::text;
    // text: UTF-8 without line feeds or tabs; input: the path.
    std::string text;
    // key: the chord; input: only its modifiers, held while it types.
    Chord chord;
    // text and input: the pause between characters, 0 for all at once.
    int32_t paceMs = 0;
    // pause: how long.
    int64_t pauseMs = 0;
    std::vector<std::string> args;
};

// The steps one piece of text means: line feeds and tabs become Return and
// Tab keys, as in the typers; while modifiers are held, every character is
// a chord of its own. A paced text keeps its pace across the keys.
std::vector<Step> textSteps(const std::string &text, int32_t paceMs,
                            uint8_t modifiers);

// The steps as one line, e.g. `text "hi"; key Return; pause 50`: how the
// tests and the dry run show a plan.
std::string describe(const std::vector<Step> &steps);

// A command line, an option or a key that a typer's grammar does not
// take; the message says which, in the tool's own way.
class TyperError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The exit status of every typer that fails.
inline constexpr int typerFailureStatus = 1;

// Builds a plan from a command line read left to right, keeping which
// modifiers are down.
class PlanBuilder {
public:
    void text(const std::string &text, int32_t paceMs);
    void input(const std::string &path, int32_t paceMs);
    // A press and a release.
    void tap(const Key &key);
    // A modifier stays down until released; any other key is one chord at
    // its press, with the modifiers down then, and its release does nothing.
    void press(const Key &key);
    void release(const Key &key);
    void pause(int64_t ms);
    void xdotool(std::vector<std::string> args);

    std::vector<Step> take();

private:
    void add(Step step);

    std::vector<Step> steps_;
    uint8_t held_ = 0;
};

} // namespace vestrelctl::typers

#endif // VESTRELCTL_TYPERS_PLAN_H
