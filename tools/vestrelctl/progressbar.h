// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The progress of a paced job on stderr: redrawn in place on a terminal,
// one line per step otherwise, so that a log or a pipe keeps every step.
#ifndef VESTRELCTL_PROGRESSBAR_H
#define VESTRELCTL_PROGRESSBAR_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace vestrelctl {

// E.g. "[##########----------] 5/10", `width` marks between the brackets.
std::string progressLine(int32_t delivered, int32_t total, int width);

class ProgressBar {
public:
    explicit ProgressBar(std::FILE *out);
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;
    // Ends a line redrawn in place.
    ~ProgressBar();

    void show(int32_t delivered, int32_t total);

private:
    std::FILE *out_;
    bool redraw_;
    bool shown_ = false;
};

} // namespace vestrelctl

#endif // VESTRELCTL_PROGRESSBAR_H
