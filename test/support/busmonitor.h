// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// A monitor connection to a bus: it sees a copy of every method call that
// matches its rule, whoever sends it, so a test can count the calls a
// program under test makes to the bus itself.
#ifndef VESTREL_TEST_BUSMONITOR_H
#define VESTREL_TEST_BUSMONITOR_H

#include <chrono>
#include <string>
#include <vector>

#include <systemd/sd-bus.h>

namespace vestrel::testing {

// One method call as the monitor saw it.
struct SeenCall {
    std::string sender;
    std::string member;
    std::string firstArg; // the first argument when it is a string
};

class BusMonitor {
public:
    // Watches every method call to org.freedesktop.DBus of that member.
    // Throws std::runtime_error when the bus refuses the monitor.
    BusMonitor(const std::string &address, const std::string &member);
    ~BusMonitor();
    BusMonitor(const BusMonitor &) = delete;
    BusMonitor &operator=(const BusMonitor &) = delete;

    // Every call seen until (and without) the first one whose first
    // argument is `marker`; the monitor then continues after the marker.
    // Throws when the marker is not seen within the timeout.
    std::vector<SeenCall>
    callsUntil(const std::string &marker,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    sd_bus *bus_ = nullptr;
};

} // namespace vestrel::testing

#endif
