// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "input.h"

#include "exitstatus.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vestrelctl {

// Reads input either whole, by looping on read() until it returns 0, or line by line through
// LineReader. readFile opens a path with openInput, drains it with readWhole and closes it again,
// on failure too. A LineReader shares one buffer between fill, which appends what a single read()
// gives, and next, which cuts lines off its front. Call next until it has none before waiting for
// more input, and again after fill returns false, for the unterminated rest.
std::string readWhole(int fd, const std::string &what) {
    if (isatty(fd)) {
        std::fprintf(stderr,
                     "vestrelctl: reading the text from %s; end it "
                     "with Ctrl-D\n",
                     what.c_str());
    }
    std::string text;
    // A file says how large it is: read into one buffer, not a doubling one.
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        text.reserve(status.st_size);
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            text.append(buffer, n);
        } else if (n == 0) {
            return text;
        } else if (errno != EINTR) {
            throw Failure(ExitStatus::invalidArgs,
                          "cannot read " + what + ": " + std::strerror(errno));
        }
    }
}

int openInput(const std::string &path) {
    if (path == "-") {
        return STDIN_FILENO;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw Failure(ExitStatus::invalidArgs,
                      "cannot open " + path + ": " + std::strerror(errno));
    }
    return fd;
}

std::string readFile(const std::string &path) {
    const int fd = openInput(path);
    const std::string what = path == "-" ? "standard input" : path;
    std::string text;
    try {
        text = readWhole(fd, what);
    } catch (...) {
        // Standard input was not opened here, so it stays open; any other descriptor must be
        // closed before the exception goes on.
        if (fd != STDIN_FILENO) {
            close(fd);
        }
        throw;
    }
    if (fd != STDIN_FILENO) {
        close(fd);
    }
    return text;
}

LineReader::LineReader(int fd, size_t maxLine) : fd_(fd), maxLine_(maxLine) {}

bool LineReader::fill() {
    if (ended_) {
        return false;
    }
    char chunk[65536];
    const ssize_t n = read(fd_, chunk, sizeof(chunk));
    if (n > 0) {
        buffer_.append(chunk, n);
        return true;
    }
    // Nothing came this time, but the input has not ended, so the caller may wait and try again.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return true;
    }
    if (n < 0) {
        error_ = std::strerror(errno);
    }
    ended_ = true;
    return false;
}

std::optional<Line> LineReader::next() {
    // The search resumes where the last one stopped, so a long line arriving in pieces is not
    // rescanned from its start.
    const size_t newline = buffer_.find('\n', scanned_);
    if (newline == std::string::npos) {
        scanned_ = buffer_.size();
        if (buffer_.size() > maxLine_) {
            // Only the fact is kept, not the bytes, until its newline.
            skipping_ = true;
            buffer_.clear();
            scanned_ = 0;
        }
        if (!ended_ || (buffer_.empty() && !skipping_)) {
            return std::nullopt;
        }
        Line last;
        last.overlong = skipping_;
        last.text = skipping_ ? "" : std::move(buffer_);
        buffer_.clear();
        scanned_ = 0;
        skipping_ = false;
        return last;
    }
    Line line;
    line.terminated = true;
    // A line found whole in the buffer can still exceed the limit: with a limit of 10, a newline
    // at index 10 passes and one at 11 does not.
    line.overlong = skipping_ || newline > maxLine_;
    if (!line.overlong) {
        line.text = buffer_.substr(0, newline);
    }
    buffer_.erase(0, newline + 1);
    scanned_ = 0;
    skipping_ = false;
    return line;
}

} // namespace vestrelctl
