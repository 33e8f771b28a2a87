// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "busmonitor.h"

#include <cstring>
#include <stdexcept>

namespace vestrel::testing {

namespace {

// Turns a private connection into a bus monitor and collects the calls it is shown. The
// constructor sets the connection up step by step, the first negative result skipping the rest,
// and ends by asking the bus to switch it over. callsUntil then reads calls until the marker turns
// up, so a test must send a call of the watched member with the marker as its first argument,
// after the calls it wants to count.
std::runtime_error failure(const std::string &what, int r) {
    return std::runtime_error("BusMonitor: " + what + ": " + std::strerror(-r));
}

std::string orEmpty(const char *s) {
    return s ? s : "";
}

int becomeMonitor(sd_bus *bus, const std::string &member) {
    const std::string rule =
        "type='method_call',destination='org.freedesktop.DBus',member='" +
        member + "'";
    sd_bus_message *request = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = sd_bus_message_new_method_call(
        bus, &request, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.Monitoring", "BecomeMonitor");
    if (r >= 0) {
        // An array in the variadic form is preceded by its length: one rule, then the flags as a
        // 32-bit zero.
        r = sd_bus_message_append(request, "asu", 1, rule.c_str(), 0u);
    }
    if (r >= 0) {
        r = sd_bus_call(bus, request, 0, &error, nullptr);
    }
    // Reached after a failure as well; both clean-ups accept a null message and an unset error.
    sd_bus_message_unref(request);
    sd_bus_error_free(&error);
    return r;
}

} // namespace

BusMonitor::BusMonitor(const std::string &address, const std::string &member) {
    int r = sd_bus_new(&bus_);
    if (r >= 0) {
        r = sd_bus_set_address(bus_, address.c_str());
    }
    if (r >= 0) {
        r = sd_bus_set_bus_client(bus_, 1);
    }
    if (r >= 0) {
        // sd-bus takes this setting, like the address and the client mode, only before the
        // connection is started.
        r = sd_bus_set_monitor(bus_, 1);
    }
    if (r >= 0) {
        r = sd_bus_start(bus_);
    }
    if (r >= 0) {
        r = becomeMonitor(bus_, member);
    }
    if (r < 0) {
        // The destructor does not run when the constructor throws, so the connection is released
        // here.
        bus_ = sd_bus_flush_close_unref(bus_);
        throw failure("cannot monitor '" + address + "'", r);
    }
}

BusMonitor::~BusMonitor() {
    sd_bus_flush_close_unref(bus_);
}

std::vector<SeenCall>
BusMonitor::callsUntil(const std::string &marker,
                       std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<SeenCall> calls;
    for (;;) {
        sd_bus_message *message = nullptr;
        int r = sd_bus_process(bus_, &message);
        if (r < 0) {
            throw failure("processing", r);
        }
        if (message) {
            SeenCall call{orEmpty(sd_bus_message_get_sender(message)),
                          orEmpty(sd_bus_message_get_member(message)), ""};
            const char *arg = nullptr;
            // A call without arguments, or with a first one of another type, leaves firstArg
            // empty.
            if (sd_bus_message_read_basic(message, 's', &arg) > 0) {
                call.firstArg = arg;
            }
            sd_bus_message_unref(message);
            if (call.firstArg == marker) {
                return calls;
            }
            calls.push_back(std::move(call));
            continue;
        }
        // Progress without a message, so there may be more to process. The deadline is looked at
        // only once nothing is left.
        if (r > 0) {
            continue;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds(0)) {
            throw std::runtime_error("BusMonitor: no marker '" + marker + "'");
        }
        sd_bus_wait(bus_,
                    std::chrono::duration_cast<std::chrono::microseconds>(left)
                        .count());
    }
}

} // namespace vestrel::testing
