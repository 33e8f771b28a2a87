// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "interrupts.h"

#include <sys/signalfd.h>
#include <unistd.h>

namespace vestrelctl {

Interrupts::Interrupts() {
    sigset_t caught;
    sigemptyset(&caught);
    sigaddset(&caught, SIGINT);
    sigaddset(&caught, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &caught, &previous_) < 0) {
        return;
    }
    fd_ = signalfd(-1, &caught, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) {
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
}

Interrupts::~Interrupts() {
    if (fd_ >= 0) {
        close(fd_);
        // An interrupt not yet taken is delivered now, the default way.
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
}

void Interrupts::consume() {
    signalfd_siginfo info;
    while (read(fd_, &info, sizeof(info)) == sizeof(info)) {
    }
}

} // namespace vestrelctl
