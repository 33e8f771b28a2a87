// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// A dbus-daemon of the test's own, on a socket in a fresh temporary
// directory, ended by its PID when the object goes.
#ifndef VESTREL_TEST_PRIVATEBUS_H
#define VESTREL_TEST_PRIVATEBUS_H

#include <string>

#include <sys/types.h>

namespace vestrel::testing {

class PrivateBus {
public:
    // extraPolicy is XML put inside the default policy after its allows, so
    // it can deny what they allow. Throws std::runtime_error when the daemon
    // has not printed its address within about 5 s.
    //
    // The daemon gets SIGTERM when the thread that made this object ends,
    // so a crashed test leaves nothing behind; make it on a thread that
    // outlives it.
    explicit PrivateBus(const std::string &extraPolicy = "");
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    const std::string &address() const { return address_; }
    pid_t pid() const { return pid_; }
    // Holds the config and the socket; removed by the destructor.
    const std::string &directory() const { return directory_; }

private:
    void start(const std::string &extraPolicy);
    // Returns how the daemon ended, as waitpid reports it.
    int stop();

    std::string directory_;
    std::string address_;
    pid_t pid_ = -1;
};

} // namespace vestrel::testing

#endif
