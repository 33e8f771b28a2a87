// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "planrunner.h"

#include "busclient.h"
#include "codes.h"
#include "dbusstring.h"
#include "exitstatus.h"
#include "input.h"
#include "interrupts.h"
#include "keysettle.h"
#include "realxdotool.h"
#include "typeplan.h"
#include "typing.h"

#include "inserter.h"
#include "requestlimits.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace vestrelctl {
namespace {

using typers::Step;

// Text waits this long after a window command, so that a focus it moves
// reaches fcitx5 before the text asks which field has focus.
constexpr int32_t windowSettleMs = 50;
// And, where no field has focus then, up to this long for the window the
// command activated to give one focus: a busy browser takes over a second.
constexpr int32_t windowFocusMs = 3000;

// The longest line of input typed as one text.
constexpr size_t longestInputLine = 1 << 20;

std::string plural(uint64_t count, const char *what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

} // namespace

PlanRunner::PlanRunner(BusClient &client, Interrupts &interrupts,
                       std::string tool)
    : client_(client), interrupts_(interrupts), tool_(std::move(tool)) {}

std::string PlanRunner::arrived() const {
    // As the addon's log keeps it: no length of what went into a secret
    // field.
    const std::string text =
        secret_ ? "text into a password or sensitive field (how much is "
                  "not told)"
                : plural(characters_, "character");
    return text + " and " + plural(keys_, "key") + " arrived";
}

void PlanRunner::recount() {
    characters_ = 0;
    keys_ = 0;
    secret_ = false;
}

void PlanRunner::run(const std::vector<Step> &steps, bool last) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        switch (step.kind) {
        case Step::Kind::text:
            text(step);
            break;
        case Step::Kind::key:
            key(chordText(step.chord));
            break;
        case Step::Kind::pause:
            pauseFor(client_, interrupts_, static_cast<int32_t>(step.pauseMs));
            break;
        case Step::Kind::input:
            input(step);
            break;
        case Step::Kind::xdotool:
            xdotool(step, last && i + 1 == steps.size());
            break;
        }
    }
    // The next typer may start at once: what it commits must not overtake
    // these keys either.
    if (last) {
        settle(false);
    }
}

void PlanRunner::settle(bool beforeTyping) {
    if (keysOut_) {
        awaitKeys(client_, interrupts_, *keysOut_);
        keysOut_.reset();
    }
    if (windowMoved_) {
        pauseFor(client_, interrupts_, windowSettleMs);
        if (beforeTyping) {
            awaitReachableField(client_, interrupts_, windowFocusMs);
        }
        windowMoved_ = false;
    }
}

void PlanRunner::text(const Step &step) {
    if (const auto bad = firstBadByte(step.text)) {
        throw Failure(ExitStatus::invalidArgs,
                      "the text cannot be typed: byte " + std::to_string(*bad) +
                          " is a NUL, not valid UTF-8, or a noncharacter");
    }
    settle(true);
    const int32_t pauseMs =
        std::min(pauseForDelay(step.paceMs), vestrel::maxPauseMs);
    const Typed typed = typeText(client_, interrupts_, step.text, pauseMs);
    characters_ += typed.delivered;
    secret_ = secret_ || typed.secret;
    if (!typed.stop.empty()) {
        throw Failure(ExitStatus::refused, typed.stop);
    }
}

// One chord a call, each once the one before has been taken: an
// application may report once for several keys (Firefox reports its
// cursor as it takes the first), so only a key sent alone is known taken
// when its sign comes. Under the focus number of its moment: the key
// before may have moved the focus. A stale number is asked again, once,
// since the key went nowhere yet. What the addon said before the key is
// no sign of it.
void PlanRunner::key(const std::string &chord) {
    settle(true);
    takeSignals(client_, interrupts_);
    ContextReply context = client_.context();
    KeyReply reply = client_.key(context.focus, chord);
    if (reply.code == vestrel::keyStaleFocus) {
        takeSignals(client_, interrupts_);
        context = client_.context();
        reply = client_.key(context.focus, chord);
    }
    keys_ += static_cast<uint64_t>(std::max(reply.sent, 0));
    if (reply.sent > 0) {
        keysOut_ = SentKey{context.focus, context.frontend,
                           std::chrono::steady_clock::now(),
                           changesField(chord), movesFocus(chord)};
    }
    if (reply.code != vestrel::keySent) {
        throw Failure(ExitStatus::refused,
                      std::string(keyCodeMeaning(reply.code)) + " (code " +
                          std::to_string(reply.code) + ")");
    }
}

// Line by line as the input comes, each line with its line feed.
void PlanRunner::input(const Step &step) {
    const int fd = openInput(step.text);
    LineReader reader(fd, longestInputLine);
    bool open = true;
    while (open) {
        const auto wait = client_.next(std::nullopt, &interrupts_, fd);
        if (wait.end == BusClient::WaitEnd::interrupted) {
            throw Failure(ExitStatus::interrupted, "interrupted");
        }
        if (wait.end != BusClient::WaitEnd::input) {
            continue;
        }
        open = reader.fill();
        if (!open && !reader.error().empty()) {
            throw Failure(ExitStatus::invalidArgs,
                          "cannot read " + step.text + ": " + reader.error());
        }
        while (const auto line = reader.next()) {
            if (line->overlong) {
                throw Failure(ExitStatus::invalidArgs,
                              "a line of " + step.text + " is longer than " +
                                  std::to_string(longestInputLine) + " bytes");
            }
            run(typers::textSteps(line->text + (line->terminated ? "\n" : ""),
                                  step.paceMs, step.chord.modifiers),
                false);
        }
    }
    if (fd != STDIN_FILENO) {
        close(fd);
    }
}

void PlanRunner::xdotool(const Step &step, bool last) {
    runWindowCommands(tool_, step.args, last);
    windowMoved_ = true;
}

} // namespace vestrelctl
