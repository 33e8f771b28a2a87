// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// How vestrelctl ends, and the exception that carries a failure to main.
#ifndef VESTRELCTL_EXITSTATUS_H
#define VESTRELCTL_EXITSTATUS_H

#include <stdexcept>
#include <string>
#include <utility>

namespace vestrelctl {

enum class ExitStatus : int {
    success = 0,
    // The addon answered with a refusal code.
    refused = 1,
    // A usage error, or InvalidArgs from the addon.
    invalidArgs = 2,
    // AccessDenied from the addon, or vestrel.Vestrel held by someone else.
    denied = 3,
    // No bus, no fcitx5 on it, no addon in it, or the connection failed.
    busFailure = 4,
    // Ctrl-C or SIGTERM while a paced job was still running.
    interrupted = 130,
};

// One clear line for stderr, and the status to exit with.
class Failure : public std::runtime_error {
public:
    Failure(ExitStatus status, const std::string &message,
            std::string errorName = "")
        : std::runtime_error(message), status(status),
          errorName(std::move(errorName)) {}

    ExitStatus status;
    // The D-Bus error behind the failure, when there was one, and its own
    // message.
    std::string errorName;
    std::string errorMessage;
};

} // namespace vestrelctl

#endif // VESTRELCTL_EXITSTATUS_H
