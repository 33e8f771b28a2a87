// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Reading the text vestrelctl is given: a whole file or stream at once, or
// a stream line by line as it arrives.
#ifndef VESTRELCTL_INPUT_H
#define VESTRELCTL_INPUT_H

#include <cstddef>
#include <optional>
#include <string>

namespace vestrelctl {

// Everything up to the end of `fd`, byte for byte. Throws Failure
// (invalidArgs) when it cannot be read; `what` names it in the message.
std::string readWhole(int fd, const std::string &what);

// The text of a file, "-" meaning standard input.
std::string readFile(const std::string &path);
// A descriptor to read `path` from, "-" meaning standard input; throws
// Failure (invalidArgs) when it cannot be opened.
int openInput(const std::string &path);

// The longest line `serve` and `type --lines` take. A Commit text may be
// 1 MiB; written as \u escapes in JSON it takes up to six times that.
constexpr size_t longestLine = 8 * 1024 * 1024;

struct Line {
    // Without its newline.
    std::string text;
    // It ended with a newline (the last line of a stream may not).
    bool terminated = false;
    // Longer than the reader's limit: `text` is empty, the line skipped.
    bool overlong = false;
};

// Lines of a descriptor that poll() says is readable, taken as they come.
class LineReader {
public:
    LineReader(int fd, size_t maxLine);

    // Reads what the descriptor has now. False at the end of the input
    // (a read error included, which `error` then tells).
    bool fill();
    // The next complete line, or at the end of the input the unterminated
    // rest; none when no more is there yet.
    std::optional<Line> next();
    const std::string &error() const { return error_; }

private:
    int fd_;
    size_t maxLine_;
    std::string buffer_;
    // Bytes of buffer_ known to hold no newline.
    size_t scanned_ = 0;
    bool ended_ = false;
    bool skipping_ = false;
    std::string error_;
};

} // namespace vestrelctl

#endif // VESTRELCTL_INPUT_H
