// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "output.h"

#include "exitstatus.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vestrelctl {
namespace {

// Beyond this a caller stops making more lines until the reader catches
// up; a single line may be larger.
constexpr size_t backedUpBytes = 1024 * 1024;

} // namespace

LineWriter::LineWriter(int fd, std::string what)
    : fd_(fd), what_(std::move(what)) {
    // A reader gone shows as EPIPE from write(), not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return;
    }
    if (S_ISSOCK(status.st_mode)) {
        socket_ = true;
    } else if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
        // A description of its own, opened anew: O_NONBLOCK on the one
        // inherited would reach every process that shares it, a shell
        // included. Where that fails, the reader has gone (ENXIO) and the
        // write fails at once, or the writes may wait.
        const int own = open(("/proc/self/fd/" + std::to_string(fd)).c_str(),
                             O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (own >= 0) {
            fd_ = own;
            own_ = true;
        }
    }
    // Anything else, a file above all, takes a write without waiting on
    // a reader.
}

LineWriter::~LineWriter() {
    if (own_) {
        close(fd_);
    }
}

void LineWriter::add(std::string line) {
    line += '\n';
    bytes_ += line.size();
    lines_.push_back(std::move(line));
    flush();
}

void LineWriter::flush() {
    while (!lines_.empty()) {
        const std::string &line = lines_.front();
        const long n =
            writeSome(line.data() + written_, line.size() - written_);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (n < 0) {
            throw Failure(ExitStatus::busFailure,
                          std::string("cannot write to standard output (") +
                              std::strerror(errno) + "): nobody reads the " +
                              what_ + " any more");
        }
        written_ += n;
        bytes_ -= n;
        if (written_ == line.size()) {
            lines_.pop_front();
            written_ = 0;
        }
    }
}

bool LineWriter::backedUp() const {
    return bytes_ > backedUpBytes;
}

long LineWriter::writeSome(const char *data, size_t size) {
    if (socket_) {
        return send(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    return write(fd_, data, size);
}

} // namespace vestrelctl
