// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The results of vestrelctl as text for stdout: "key: value" lines for
// people, or with `json` one JSON object per result.
#ifndef VESTRELCTL_FORMAT_H
#define VESTRELCTL_FORMAT_H

#include "replies.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vestrelctl {

// A password or sensitive field, by the kinds Context names.
bool secretKinds(const std::vector<std::string> &kinds);
// Whether the lengths of a commit answered `code` under `focus` may be
// told, by the rule the addon's log keeps: never for a secret field.
// `context` was asked just before the commit.
bool lengthsTold(const ContextReply &context, int32_t focus, int32_t code);
// How far `type` got: "typed 5 of 8 code points", in a secret field with
// no count.
std::string typedSoFar(uint64_t delivered, uint64_t total, bool secret);

std::string formatContext(const ContextReply &reply, bool json);
std::string formatAround(const AroundReply &reply, bool json);
std::string formatCommit(const CommitOutcome &outcome, bool json);
std::string formatUndoCheck(int32_t focus, int32_t code, bool json);
std::string formatUndo(int32_t focus, int32_t code, bool json);
std::string formatCue(int32_t code, bool json);
std::string formatCueOff(int32_t code, bool json);
// `chords`: how many the command line asked for.
std::string formatKey(int32_t focus, int32_t code, int32_t sent, int32_t chords,
                      bool json);
// One line per signal, stamped with its arrival in local time.
std::string formatSignal(const InputSignal &signal, bool json);

// Local date and time to the millisecond, e.g. "2025-03-01 14:05:09.042".
std::string timestamp(std::chrono::system_clock::time_point at);

} // namespace vestrelctl

#endif // VESTRELCTL_FORMAT_H
