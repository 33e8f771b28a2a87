// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "plan.h"

#include "keynames.h"

#include "utf8.h"

namespace vestrelctl::typers {
namespace {

// Builds the list of steps for a command line and writes such a list out as text. The builder
// tracks which modifiers are held and stamps them on each chord as it is added, so the order of
// presses, texts and releases decides the result. Text is cut into runs and keys first, and every
// step then goes through one function that joins neighbours where it can. This table fixes the
// order in which modifiers are written.
constexpr struct {
    Modifier bit;
    const char *name;
} modifierNames[] = {
    {ctrl, "ctrl"}, {shift, "shift"}, {alt, "alt"}, {super, "super"}};

Step keyStep(uint8_t modifiers, std::string keysym) {
    Step step;
    step.kind = Step::Kind::key;
    step.chord = {modifiers, std::move(keysym)};
    return step;
}

Step pauseStep(int64_t ms) {
    Step step;
    step.kind = Step::Kind::pause;
    step.pauseMs = ms;
    return step;
}

std::string quoted(const std::string &text) {
    return "\"" + text + "\"";
}

std::string paced(const char *what, int32_t paceMs) {
    // "text" at a pace of 20 becomes "text/20"; without a pace the word stands alone.
    return paceMs > 0 ? std::string(what) + "/" + std::to_string(paceMs) : what;
}

std::string describeStep(const Step &step) {
    switch (step.kind) {
    case Step::Kind::text:
        return paced("text", step.paceMs) + " " + quoted(step.text);
    case Step::Kind::key:
        return "key " + chordText(step.chord);
    case Step::Kind::pause:
        return "pause " + std::to_string(step.pauseMs);
    case Step::Kind::input: {
        std::string held;
        for (const auto &modifier : modifierNames) {
            if (step.chord.modifiers & modifier.bit) {
                held += std::string(" ") + modifier.name;
            }
        }
        return paced("input", step.paceMs) + held + " " + quoted(step.text);
    }
    case Step::Kind::xdotool: {
        std::string line = "xdotool";
        for (const auto &arg : step.args) {
            line += " " + arg;
        }
        return line;
    }
    }
    // Reached only for a kind outside the enum, since each case above returns.
    return "";
}

} // namespace

std::string chordText(const Chord &chord) {
    std::string text;
    for (const auto &modifier : modifierNames) {
        if (chord.modifiers & modifier.bit) {
            text += std::string(modifier.name) + "+";
        }
    }
    return text + chord.keysym;
}

std::vector<Step> textSteps(const std::string &text, int32_t paceMs,
                            uint8_t modifiers) {
    std::vector<Step> steps;
    // Between a paced text's characters and the keys among them.
    const auto keepPace = [&] {
        // Nothing precedes the first step, so it gets no pause. The pace within a run is carried
        // by the text step itself.
        if (paceMs > 0 && !steps.empty()) {
            steps.push_back(pauseStep(paceMs));
        }
    };
    const std::u32string decoded = vestrel::decodeUtf8(text);
    size_t runStart = 0;
    const auto endRun = [&](size_t end) {
        // Empty runs are skipped, as between two line feeds in a row or before a leading tab.
        if (end > runStart) {
            keepPace();
            Step step;
            step.kind = Step::Kind::text;
            // Positions count decoded characters, not bytes, so a cut never falls inside a UTF-8
            // sequence.
            step.text = vestrel::encodeUtf8(decoded, runStart, end - runStart);
            step.paceMs = paceMs;
            steps.push_back(std::move(step));
        }
    };
    for (size_t i = 0; i < decoded.size(); ++i) {
        const char32_t c = decoded[i];
        // Plain characters stay in the current run. At a pace of 20, "a\nb" gives text "a", pause
        // 20, key Return, pause 20, text "b"; with ctrl held, "ab" gives the keys ctrl+a and
        // ctrl+b and no text.
        if (c != U'\n' && c != U'\t' && modifiers == 0) {
            continue;
        }
        endRun(i);
        runStart = i + 1;
        keepPace();
        steps.push_back(keyStep(modifiers, c == U'\n' ? "Return"
                                           : c == U'\t'
                                               ? "Tab"
                                               : characterKey(c).keysym));
    }
    endRun(decoded.size());
    return steps;
}

std::string describe(const std::vector<Step> &steps) {
    std::string line;
    for (const auto &step : steps) {
        line += (line.empty() ? "" : "; ") + describeStep(step);
    }
    return line;
}

void PlanBuilder::add(Step step) {
    // Text given in several pieces at one pace is one text, and window
    // commands in a row go to one xdotool, which keeps the windows one
    // finds for the next.
    if (!steps_.empty() && steps_.back().kind == step.kind) {
        Step &last = steps_.back();
        // A step has room for one pace, so text at another pace starts a new step.
        if (step.kind == Step::Kind::text && last.paceMs == step.paceMs) {
            last.text += step.text;
            return;
        }
        if (step.kind == Step::Kind::xdotool) {
            // "search foo" followed by "windowactivate" becomes one step with three arguments. Any
            // other step between them keeps them apart.
            last.args.insert(last.args.end(), step.args.begin(),
                             step.args.end());
            return;
        }
    }
    steps_.push_back(std::move(step));
}

void PlanBuilder::text(const std::string &text, int32_t paceMs) {
    // Uses the modifiers held now; a later release doesn't change steps already made.
    for (auto &step : textSteps(text, paceMs, held_)) {
        add(std::move(step));
    }
}

void PlanBuilder::input(const std::string &path, int32_t paceMs) {
    Step step;
    step.kind = Step::Kind::input;
    step.text = path;
    step.chord.modifiers = held_;
    step.paceMs = paceMs;
    add(std::move(step));
}

void PlanBuilder::tap(const Key &key) {
    // Tapping a modifier alone adds no step and leaves the held ones as they were.
    if (key.modifier == 0) {
        add(keyStep(held_, key.keysym));
    }
}

void PlanBuilder::press(const Key &key) {
    // For an ordinary key the bit is 0 and nothing changes here; for a modifier, tap does nothing.
    // One call therefore either holds or sends.
    held_ |= key.modifier;
    tap(key);
}

void PlanBuilder::release(const Key &key) {
    // Held modifiers are bits, not counts: one release undoes any number of presses, from either
    // side of the keyboard. An ordinary key clears nothing.
    held_ &= ~key.modifier;
}

void PlanBuilder::pause(int64_t ms) {
    // Callers may pass a delay of 0 freely; it leaves no empty step in the plan.
    if (ms > 0) {
        add(pauseStep(ms));
    }
}

void PlanBuilder::xdotool(std::vector<std::string> args) {
    Step step;
    step.kind = Step::Kind::xdotool;
    step.args = std::move(args);
    add(std::move(step));
}

std::vector<Step> PlanBuilder::take() {
    std::vector<Step> steps;
    // Leaves the builder with no steps, but modifiers still held stay held.
    steps.swap(steps_);
    return steps;
}

} // namespace vestrelctl::typers
