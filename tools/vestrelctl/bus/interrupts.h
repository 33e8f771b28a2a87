// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Ctrl-C and SIGTERM turned into a readable descriptor while a command
// waits, so that it can end tidily instead of dying mid-line.
#ifndef VESTRELCTL_INTERRUPTS_H
#define VESTRELCTL_INTERRUPTS_H

#include <signal.h>

namespace vestrelctl {

class Interrupts {
public:
    // When the signals cannot be caught this way, fd() is -1 and they keep
    // their default action.
    Interrupts();
    ~Interrupts();
    Interrupts(const Interrupts &) = delete;
    Interrupts &operator=(const Interrupts &) = delete;

    // Readable once an interrupt has come.
    int fd() const { return fd_; }
    // Takes the interrupt that made fd() readable.
    void consume();

private:
    sigset_t previous_;
    int fd_ = -1;
};

} // namespace vestrelctl

#endif // VESTRELCTL_INTERRUPTS_H
