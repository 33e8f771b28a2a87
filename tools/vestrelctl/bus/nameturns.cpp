// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// How vestrelctl processes share vestrel.Vestrel: a lasting holder (a
// dictation's `type --lines`, `serve`, a dotool session) lets a brief one
// (a typer run once) take the name and waits in the bus's queue to have it
// back; a brief one waits behind another vestrelctl, never behind another
// program.
#include "busclient.h"

#include "busnames.h"
#include "interrupts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <poll.h>

namespace vestrelctl {
namespace {

// Takes vestrel.Vestrel through sd-bus name requests and tracks it through the bus's own signals.
// ownName() records the turn and asks once with requestTurn(); when that leaves the client queued,
// awaitTurn() runs the bus until it owns the name. The handlers set and clear owning_ from inside
// sd_bus_process(), so the flag is as fresh as the last processed message, and watchTurns() must
// have installed them before a queued lasting turn can learn that it has the name. inTurn() waits
// for owning_ before a call unless the turn is alone.
constexpr char accessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";

// Resolves the link to the program file, so two processes of one binary compare equal; empty when
// the process is gone or its link cannot be read.
std::string executableOf(const std::string &pid) {
    char path[PATH_MAX];
    const std::string link = "/proc/" + pid + "/exe";
    return realpath(link.c_str(), path) ? path : "";
}

uint64_t flagsOf(BusClient::Turn turn) {
    switch (turn) {
    case BusClient::Turn::brief:
        return SD_BUS_NAME_REPLACE_EXISTING | SD_BUS_NAME_QUEUE;
    case BusClient::Turn::lasting:
        return SD_BUS_NAME_ALLOW_REPLACEMENT | SD_BUS_NAME_QUEUE;
    case BusClient::Turn::alone:
        break;
    }
    // With no flags the bus neither queues the request nor lets others replace this owner; a held
    // name comes back as -EEXIST.
    return 0;
}

// The bus sends NameLost and NameAcquired for other names too, such as the connection's unique
// name, so both handlers filter here.
bool isOurName(sd_bus_message *message) {
    const char *name = nullptr;
    return sd_bus_message_read(message, "s", &name) >= 0 &&
           std::strcmp(name, ownerName) == 0;
}

} // namespace

// NameLost and NameAcquired reach just the connection concerned, while NameOwnerChanged also tells
// of changes between other processes. The null slots tie the first two matches to the connection's
// life, and `this` is their userdata, so the client must stay at its address. The first negative
// result skips the later steps and is returned.
int BusClient::watchTurns() {
    int r = sd_bus_match_signal(bus_.get(), nullptr, driverName, driverPath,
                                driverName, "NameLost", &BusClient::onNameLost,
                                this);
    if (r >= 0) {
        r = sd_bus_match_signal(bus_.get(), nullptr, driverName, driverPath,
                                driverName, "NameAcquired",
                                &BusClient::onNameAcquired, this);
    }
    if (r >= 0) {
        r = matchOwnerChanges(ownerName, &BusClient::onOwnerChanged);
    }
    return r;
}

int BusClient::onNameLost(sd_bus_message *message, void *userdata,
                          sd_bus_error *) {
    auto *self = static_cast<BusClient *>(userdata);
    // Checking owning_ counts each loss once: a NameLost that arrives while the name is already
    // gone changes nothing.
    if (isOurName(message) && self->owning_) {
        self->owning_ = false;
        if (self->turn_ == Turn::lasting) {
            ++self->lendings_;
        } else {
            self->nameLost_ = true;
        }
    }
    return 0;
}

int BusClient::onNameAcquired(sd_bus_message *message, void *userdata,
                              sd_bus_error *) {
    if (isOurName(message)) {
        static_cast<BusClient *>(userdata)->owning_ = true;
    }
    return 0;
}

int BusClient::onOwnerChanged(sd_bus_message *, void *userdata,
                              sd_bus_error *) {
    static_cast<BusClient *>(userdata)->ownerChanged_ = true;
    return 0;
}

Failure BusClient::heldByAnother() {
    // Leaves the queue first, so that the bus does not hand the name to a client that has just
    // reported failure.
    sd_bus_release_name(bus_.get(), ownerName);
    return Failure(ExitStatus::denied,
                   std::string(ownerName) + " is held by " + describeHolder() +
                       "; only one companion can own it at a time");
}

Failure BusClient::nameGone() {
    return Failure(ExitStatus::denied,
                   std::string("lost ") + ownerName + " to another program");
}

bool BusClient::heldByAnotherProgram() {
    const std::string holder = nameOwner(bus_.get(), ownerName);
    sd_bus_creds *creds = nullptr;
    pid_t pid = 0;
    // No holder, or one that has just left: the queue's next one is about
    // to have the name.
    const bool known = !holder.empty() &&
                       sd_bus_get_name_creds(bus_.get(), holder.c_str(),
                                             SD_BUS_CREDS_PID, &creds) >= 0 &&
                       sd_bus_creds_get_pid(creds, &pid) >= 0;
    sd_bus_creds_unref(creds);
    if (!known) {
        return false;
    }
    // An unreadable program counts as not known to be another, so the caller goes on waiting
    // instead of refusing.
    const std::string program = executableOf(std::to_string(pid));
    return !program.empty() &&
           program != executableOf(std::to_string(getpid()));
}

bool BusClient::requestTurn() {
    const int r = sd_bus_request_name(bus_.get(), ownerName, flagsOf(turn_));
    if (r == -EEXIST) {
        throw heldByAnother();
    }
    if (r == -EACCES || r == -EPERM) {
        throw Failure(ExitStatus::denied, std::string("the bus does not let "
                                                      "this program own ") +
                                              ownerName);
    }
    if (r < 0 && r != -EALREADY) {
        throw Failure(ExitStatus::busFailure, std::string("cannot take ") +
                                                  ownerName + ": " +
                                                  std::strerror(-r));
    }
    // A result of 1 means owned now and -EALREADY owned before, so both set owning_; 0 means
    // queued and leaves it as it was. A brief request against a lasting holder gets 1, against a
    // brief holder 0.
    owning_ = owning_ || r != 0;
    return owning_;
}

void BusClient::ownName(Turn turn, Interrupts *interrupts) {
    turn_ = turn;
    turnInterrupts_ = interrupts;
    // Another program's hold is never taken, even one that would let it go.
    if (turn != Turn::alone && heldByAnotherProgram()) {
        throw heldByAnother();
    }
    if (!requestTurn()) {
        awaitTurn();
    }
}

void BusClient::awaitTurn() {
    while (!owning_) {
        if (daemonLeft_) {
            throw Failure(ExitStatus::busFailure,
                          "fcitx5 left the session bus");
        }
        // Checked anew on each round, since the queue may have passed the name to another program
        // in the meantime.
        if (heldByAnotherProgram()) {
            throw heldByAnother();
        }
        // A brief turn asks again whenever the name changes hands: a
        // lasting holder that has it back lends it again at once.
        if (turn_ == Turn::brief && requestTurn()) {
            return;
        }
        // Changes that arrived during the blocking calls above are not lost by this reset: sd-bus
        // keeps them queued, and their handler runs in the loop below.
        ownerChanged_ = false;
        while (!owning_ && !ownerChanged_ && !daemonLeft_) {
            const int r = sd_bus_process(bus_.get(), nullptr);
            if (r < 0) {
                throw Failure(ExitStatus::busFailure,
                              std::string("lost the session bus: ") +
                                  std::strerror(-r));
            }
            // Something was handled, so the flags are looked at again; polling comes after sd-bus
            // has nothing left, because messages it has already read would not wake poll().
            if (r > 0) {
                continue;
            }
            pollfd fds[2] = {
                {sd_bus_get_fd(bus_.get()),
                 static_cast<short>(sd_bus_get_events(bus_.get())), 0},
                {turnInterrupts_ ? turnInterrupts_->fd() : -1, POLLIN, 0},
            };
            // A descriptor of -1 is ignored by poll(), so without `turnInterrupts_` just the bus
            // can wake this. After EINTR no revents are set and the loop goes round again.
            if (poll(fds, 2, -1) < 0 && errno != EINTR) {
                throw Failure(ExitStatus::busFailure,
                              std::string("cannot wait on the session bus: ") +
                                  std::strerror(errno));
            }
            if (fds[1].revents & POLLIN) {
                turnInterrupts_->consume();
                throw Failure(ExitStatus::interrupted,
                              std::string("interrupted while waiting for ") +
                                  ownerName);
            }
        }
    }
}

// `call` may run more than once, so it must be fit to repeat from its start. Failures other than a
// lasting turn's AccessDenied go straight to the caller.
void BusClient::inTurn(const std::function<void()> &call) {
    for (;;) {
        if (turn_ != Turn::alone) {
            awaitTurn();
        }
        try {
            call();
            return;
        } catch (const Failure &failure) {
            if (turn_ != Turn::lasting || failure.errorName != accessDenied) {
                throw;
            }
            // Lent just before the call: its NameLost came in meanwhile.
            while (sd_bus_process(bus_.get(), nullptr) > 0) {
            }
            // Still the owner after all pending messages are handled, so the refusal had another
            // cause, and repeating the call could loop without end.
            if (owning_) {
                throw;
            }
        }
    }
}

} // namespace vestrelctl
