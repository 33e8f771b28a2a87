// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// A paced job of a lasting turn that the addon stopped because the turn
// lent vestrel.Vestrel meanwhile: telling it from a job stopped otherwise,
// and what it goes on with once the name is back.
#ifndef VESTRELCTL_LENDING_H
#define VESTRELCTL_LENDING_H

#include "replies.h"

#include <cstdint>
#include <string>

namespace vestrelctl {

class BusClient;

// The UTF-8 `text` from code point `delivered` on: what a cut job has not
// delivered yet.
std::string undelivered(const std::string &text, uint64_t delivered);

// Made when a paced job starts, with the lendings of the client so far.
class LendingWatch {
public:
    explicit LendingWatch(const BusClient &client);
    // Whether the name was lent since the job started: the change of owner
    // stops the job, so its end is on its way if it has not come yet.
    bool lent() const;
    // Whether `end`, the job's last Committed, is that stop.
    bool cut(const CommittedSignal &end) const;

private:
    const BusClient *client_;
    uint64_t lendings_;
};

} // namespace vestrelctl

#endif // VESTRELCTL_LENDING_H
