// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Carries out a typer's plan through the addon: text by Commit, keys by
// Key, pauses on the bus's clock, window commands by the real xdotool,
// input read and typed as it comes. Keeps count of what arrived.
#ifndef VESTRELCTL_PLANRUNNER_H
#define VESTRELCTL_PLANRUNNER_H

#include "keysettle.h"
#include "plan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vestrelctl {

class BusClient;
class Interrupts;

class PlanRunner {
public:
    // `tool` names the typer in what it says on stderr.
    PlanRunner(BusClient &client, Interrupts &interrupts, std::string tool);

    // Runs the steps in order; throws Failure at the first that does not
    // get through. `last`: nothing follows these steps.
    void run(const std::vector<typers::Step> &steps, bool last);

    // "5 characters and 2 keys arrived", counted since `recount`.
    std::string arrived() const;
    void recount();

private:
    void text(const typers::Step &step);
    void key(const std::string &chord);
    void input(const typers::Step &step);
    void xdotool(const typers::Step &step, bool last);
    // Waits until what went before has been handled; `beforeTyping`: text
    // or keys come next, so a window command's field is waited for too.
    void settle(bool beforeTyping);

    BusClient &client_;
    Interrupts &interrupts_;
    std::string tool_;
    uint64_t characters_ = 0;
    uint64_t keys_ = 0;
    // Some of the text went into a password or sensitive field.
    bool secret_ = false;
    // Keys went last: the application may not have handled them yet.
    std::optional<SentKey> keysOut_;
    // A window command went last: the focus it moved may not have reached
    // fcitx5 yet.
    bool windowMoved_ = false;
};

} // namespace vestrelctl

#endif // VESTRELCTL_PLANRUNNER_H
