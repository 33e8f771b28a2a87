// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// What the addon answers and signals, as plain values.
#ifndef VESTRELCTL_REPLIES_H
#define VESTRELCTL_REPLIES_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vestrelctl {

struct ContextReply {
    int32_t focus = 0;
    bool reachable = false;
    std::vector<std::string> kinds;
    std::string program;
    std::string frontend;
    std::string position;
};

struct AroundReply {
    int32_t focus = 0;
    std::string before;
    std::string after;
};

struct CommitReply {
    int32_t code = 0;
    int32_t job = 0;
    int32_t delivered = 0;
};

struct KeyReply {
    int32_t code = 0;
    int32_t sent = 0;
};

// A commit as it ended: the reply, and for a paced job its last Committed.
struct CommitOutcome {
    CommitReply reply;
    std::optional<int32_t> status;
    int32_t delivered = 0;
    int32_t total = 0;
    // False for a field that may be secret: no length is shown then.
    bool lengthsTold = true;
};

struct FocusSignal {
    int32_t focus = 0;
    bool live = false;
};

struct CommittedSignal {
    int32_t job = 0;
    int32_t status = 0;
    int32_t delivered = 0;
    int32_t total = 0;
};

// The field that keys went to reported a change: it has handled keys.
struct KeysShownSignal {
    int32_t focus = 0;
};

// A signal of the addon and when it arrived.
struct InputSignal {
    std::chrono::system_clock::time_point at;
    std::variant<FocusSignal, CommittedSignal, KeysShownSignal> what;
};

} // namespace vestrelctl

#endif // VESTRELCTL_REPLIES_H
