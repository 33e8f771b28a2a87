// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Lines for a reader that may stop reading: kept until it takes them, so
// that `serve` and `watch` wait for their output and their other events
// together, and an interrupt is never stuck behind a full pipe.
#ifndef VESTRELCTL_OUTPUT_H
#define VESTRELCTL_OUTPUT_H

#include <cstddef>
#include <deque>
#include <string>

namespace vestrelctl {

class LineWriter {
public:
    // Writes to `fd`; `what` names the lines in the message of a failed
    // write, e.g. "responses".
    LineWriter(int fd, std::string what);
    ~LineWriter();
    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    // Adds `line` and its newline after the lines still waiting, and
    // writes what the reader takes now.
    void add(std::string line);
    // Writes what the reader takes now, without waiting. Both throw
    // Failure when the reader has gone.
    void flush();

    // The descriptor to poll for POLLOUT while lines wait; -1 when none
    // does.
    int pollFd() const { return lines_.empty() ? -1 : fd_; }
    // Lines not yet written whole.
    size_t waiting() const { return lines_.size(); }
    // So much waits that a caller should make no more until the reader
    // catches up.
    bool backedUp() const;

private:
    // A write that takes what fits and never waits.
    long writeSome(const char *data, size_t size);

    int fd_;
    // fd_ is a descriptor of its own, opened for this writer.
    bool own_ = false;
    bool socket_ = false;
    std::string what_;
    std::deque<std::string> lines_;
    // Bytes of the first line already written, and of all lines waiting.
    size_t written_ = 0;
    size_t bytes_ = 0;
};

} // namespace vestrelctl

#endif // VESTRELCTL_OUTPUT_H
