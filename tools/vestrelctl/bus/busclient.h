// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// vestrelctl's one connection to the session bus: it owns vestrel.Vestrel,
// calls the addon's methods and collects the signals the addon sends it.
#ifndef VESTRELCTL_BUSCLIENT_H
#define VESTRELCTL_BUSCLIENT_H

#include "exitstatus.h"
#include "replies.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <systemd/sd-bus.h>

namespace vestrelctl {

class Interrupts;

// Every method throws Failure: AccessDenied and a held name as
// ExitStatus::denied, InvalidArgs as ExitStatus::invalidArgs, everything
// else that goes wrong on the bus as ExitStatus::busFailure.
class BusClient {
public:
    // Connects and finds fcitx5 on the bus.
    BusClient();
    BusClient(const BusClient &) = delete;
    BusClient &operator=(const BusClient &) = delete;

    // How this client holds vestrel.Vestrel.
    enum class Turn {
        // Refused while anyone else holds it.
        alone,
        // Taken from a vestrelctl that lends it, or waited for behind a
        // vestrelctl that holds it now; kept until the connection closes.
        brief,
        // Lent to a brief vestrelctl meanwhile: every call waits in the
        // bus's queue until the name is back. `interrupts` end that wait.
        lasting,
    };
    // Owns vestrel.Vestrel from now until the connection closes, taking
    // turns with other vestrelctl processes as `turn` says. Held by
    // another program, it is refused (ExitStatus::denied).
    void ownName(Turn turn = Turn::alone, Interrupts *interrupts = nullptr);
    // How often a lasting turn has lent the name so far: a paced job cut
    // meanwhile was stopped by the change of owner.
    uint64_t lendings() const { return lendings_; }

    ContextReply context();
    AroundReply around();
    CommitReply commit(int32_t focus, const std::string &text, int32_t chunk,
                       int32_t pauseMs);
    int32_t undoCheck(int32_t focus);
    int32_t undo(int32_t focus, const std::string &inserted,
                 const std::string &replacement);
    int32_t cue(const std::string &up, const std::string &pre,
                const std::string &down);
    int32_t cueOff();
    KeyReply key(int32_t focus, const std::string &keys);

    enum class WaitEnd { signal, deadline, interrupted, input, output };
    struct Wait {
        WaitEnd end;
        std::optional<InputSignal> signal;
    };
    // The next signal of the addon, in arrival order; without a deadline it
    // waits until a signal or an interrupt comes, `inputFd` (when not -1)
    // is readable or `outputFd` (when not -1) writable. An interrupt comes
    // after every signal fcitx5 sent before it. Throws when fcitx5 leaves
    // the bus, since no signal can come after that, and when this client
    // loses vestrel.Vestrel.
    Wait next(std::optional<std::chrono::steady_clock::time_point> deadline,
              Interrupts *interrupts, int inputFd = -1, int outputFd = -1);
    // Whether an interrupt has come, without waiting, for work that does
    // not wait between its steps; next() then tells it, after the signals
    // sent before it.
    bool interruptCame(Interrupts &interrupts);

    // The unique name that owns `name`, empty when none does.
    static std::string nameOwner(sd_bus *bus, const char *name);
    // A unique name with its process as far as the bus tells, e.g.
    // ":1.42 (pid 4242, dictate)".
    static std::string describeConnection(sd_bus *bus,
                                          const std::string &unique);

private:
    static int onAddonSignal(sd_bus_message *message, void *userdata,
                             sd_bus_error *error);
    // Makes sure that every signal fcitx5 sent before this call has been
    // received, by a round trip to its connection that waits a second at
    // most; when fcitx5 is gone or stuck, what has come is all there is.
    void catchUp();
    // The next signal already received, without waiting.
    std::optional<InputSignal> received();
    // Takes the interrupt that made `interrupts` readable, to be told once
    // the signals sent before it are.
    void takeInterrupt(Interrupts &interrupts);
    static int onDaemonOwnerChanged(sd_bus_message *message, void *userdata,
                                    sd_bus_error *error);
    // Calls `handler` with every NameOwnerChanged of `name`.
    int matchOwnerChanges(const char *name, sd_bus_message_handler_t handler);
    // The matches for the name's changes of hands.
    int watchTurns();
    static int onNameLost(sd_bus_message *message, void *userdata,
                          sd_bus_error *error);
    static int onNameAcquired(sd_bus_message *message, void *userdata,
                              sd_bus_error *error);
    static int onOwnerChanged(sd_bus_message *message, void *userdata,
                              sd_bus_error *error);
    // Runs a call of the addon once this client has its turn; a lasting
    // turn lent away just before the call has it again, and the call is
    // made again (the addon refused it whole).
    void inTurn(const std::function<void()> &call);
    // Waits until this client owns the name.
    void awaitTurn();
    // Asks for the name as the turn says; true once this client owns it.
    bool requestTurn();
    // Whether the name's owner now is known to run another program than
    // this one.
    bool heldByAnotherProgram();
    Failure heldByAnother();
    Failure nameGone();
    // Who holds vestrel.Vestrel, as far as the bus tells.
    std::string describeHolder();

    // Closed however the client goes, a constructor that throws included.
    struct BusCloser {
        void operator()(sd_bus *bus) const { sd_bus_flush_close_unref(bus); }
    };
    std::unique_ptr<sd_bus, BusCloser> bus_;
    std::string daemon_;
    bool daemonLeft_ = false;
    bool nameLost_ = false;
    Turn turn_ = Turn::alone;
    Interrupts *turnInterrupts_ = nullptr;
    bool owning_ = false;
    bool ownerChanged_ = false;
    uint64_t lendings_ = 0;
    std::deque<InputSignal> signals_;
    // An interrupt taken while signals sent before it were still on their
    // way: told once those are.
    bool interruptPending_ = false;
};

} // namespace vestrelctl

#endif // VESTRELCTL_BUSCLIENT_H
