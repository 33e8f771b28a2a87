// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// One client connection to a bus, playing a companion application or a
// stranger in a test. Every call blocks until done, so a test thread can use
// it while the program under test runs its own loop in another thread; one
// peer belongs to one thread.
#ifndef VESTREL_TEST_BUSPEER_H
#define VESTREL_TEST_BUSPEER_H

#include "busvalues.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <systemd/sd-bus.h>

namespace vestrel::testing {

// A method reply, or the error that came instead (from the callee, the bus,
// or sd-bus itself, e.g. a timeout). An error carries no values.
class Reply : public Values {
public:
    explicit Reply(Values values) : Values(std::move(values)) {}
    Reply(std::string errorName, std::string errorMessage)
        : errorName_(std::move(errorName)),
          errorMessage_(std::move(errorMessage)) {}

    bool ok() const { return errorName_.empty(); }
    const std::string &errorName() const { return errorName_; }
    const std::string &errorMessage() const { return errorMessage_; }

private:
    std::string errorName_;
    std::string errorMessage_;
};

// A received signal; fields the message lacks are empty.
struct Signal : Values {
    std::string member;
    std::string interface;
    std::string path;
    std::string sender;
    std::string destination; // empty for a broadcast
};

constexpr std::chrono::milliseconds defaultCallTimeout{5000};

class BusPeer {
public:
    // Throws std::runtime_error when the connection cannot be made.
    explicit BusPeer(const std::string &address);
    ~BusPeer();
    BusPeer(const BusPeer &) = delete;
    BusPeer &operator=(const BusPeer &) = delete;

    const std::string &uniqueName() const { return uniqueName_; }

    // True when this peer is the primary owner afterwards. Never queues, so
    // a name another peer holds gives false.
    bool requestName(const std::string &name);
    void releaseName(const std::string &name);

    // An empty destination or interface leaves that field out. Every
    // failure comes back in the reply, except a lost connection, which
    // throws.
    Reply call(const std::string &destination, const std::string &path,
               const std::string &interface, const std::string &member,
               const Args &args = {},
               std::chrono::milliseconds timeout = defaultCallTimeout);

    // Broadcast when destination is empty, unicast otherwise. Throws when
    // sd-bus refuses the message.
    void emitSignal(const std::string &path, const std::string &interface,
                    const std::string &member, const Args &args = {},
                    const std::string &destination = "");

    // Asks the bus for broadcast signals matching the rule; returns once the
    // bus has installed it. Signals addressed to this peer come regardless.
    void subscribe(const std::string &matchRule);

    // Processes the connection until a signal with this member is received,
    // taking the oldest such one already queued first. Every other signal
    // stays queued in arrival order.
    std::optional<Signal> waitSignal(const std::string &member,
                                     std::chrono::milliseconds timeout);

    // Processes what has arrived, without blocking, and hands over the
    // whole queue in arrival order.
    std::vector<Signal> drainSignals();

private:
    static int onMessage(sd_bus_message *message, void *userdata,
                         sd_bus_error *error);
    // Dispatches everything that has arrived; incoming calls get sd-bus's
    // own UnknownObject or UnknownMethod answer.
    void processPending();

    sd_bus *bus_ = nullptr;
    std::string uniqueName_;
    std::deque<Signal> signals_;
};

} // namespace vestrel::testing

#endif
