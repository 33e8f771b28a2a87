// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "progressbar.h"

#include <algorithm>

#include <unistd.h>

namespace vestrelctl {
namespace {

// Builds a text bar for a count out of a total and prints it to a stream, over the same line on a
// terminal and as a new line elsewhere.
constexpr int barWidth = 30;

} // namespace

std::string progressLine(int32_t delivered, int32_t total, int width) {
    int marks = width;
    if (total > 0) {
        // The 64-bit type keeps part * width from overflowing; 5 of 10 at width 30 gives 15 marks.
        // A total of zero or less leaves the bar full.
        const int64_t part = std::clamp<int64_t>(delivered, 0, total);
        marks = static_cast<int>(part * width / total);
    }
    std::string line = "[";
    line.append(marks, '#');
    line.append(width - marks, '-');
    line += "] ";
    line += std::to_string(delivered);
    line += '/';
    line += std::to_string(total);
    return line;
}

ProgressBar::ProgressBar(std::FILE *out)
    : out_(out), redraw_(isatty(fileno(out))) {}

ProgressBar::~ProgressBar() {
    if (redraw_ && shown_) {
        std::fputc('\n', out_);
    }
}

void ProgressBar::show(int32_t delivered, int32_t total) {
    const std::string text = progressLine(delivered, total, barWidth);
    std::fprintf(out_, redraw_ ? "\r%s" : "%s\n", text.c_str());
    std::fflush(out_);
    shown_ = true;
}

} // namespace vestrelctl
