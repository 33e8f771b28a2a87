// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "privatebus.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vestrel::testing {

namespace {

// Runs a private dbus-daemon as a child process and tears it down again. The constructor makes a
// temporary directory, writes a config into it, forks and execs the daemon, and blocks until the
// daemon has written its address to a pipe. That pipe carries both outcomes: a line is the
// address, end of file means the daemon has ended. stop() ends and reaps the child, and pid_
// records whether there is still one to reap, so the failure paths and the destructor can all call
// it.
constexpr auto startLimit = std::chrono::seconds(5);
constexpr auto stopLimit = std::chrono::seconds(3);

std::runtime_error failure(const std::string &what) {
    return std::runtime_error("PrivateBus: " + what);
}

std::runtime_error systemFailure(const std::string &what) {
    return failure(what + ": " + std::strerror(errno));
}

std::string makeDirectory() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/vestrel-bus-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy, and the
    // real name is in the buffer, not in pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        throw systemFailure("mkdtemp " + pattern);
    }
    return buffer.data();
}

// No <servicedir>: the system's service files would let the bus start a
// real fcitx5 when a test calls its name.
std::string writeConfig(const std::string &directory,
                        const std::string &extraPolicy) {
    std::string path = directory + "/bus.conf";
    std::ofstream out(path);
    out << R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)"
        << directory << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
)" << extraPolicy
        << R"(
  </policy>
</busconfig>
)";
    // Closing flushes the stream, so a write that fails late, on a full disk for instance, still
    // shows in the check below.
    out.close();
    if (!out) {
        throw failure("cannot write " + path);
    }
    return path;
}

std::string findDaemon() {
    const char *path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon yield one last empty entry, which stands for the current
    // directory. For "/usr/bin:" the second round has start 9, equal to the size, and tries
    // ./dbus-daemon.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        std::string candidate = dirs.substr(start, end - start);
        candidate = (candidate.empty() ? "." : candidate) + "/dbus-daemon";
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    throw failure("dbus-daemon not found in PATH");
}

// Moved to 3 or above, so that with a closed stdin the pipe cannot land on
// a descriptor the child overwrites.
int highDescriptor(int fd) {
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

// Owns a descriptor for one scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
};

// Falls back to a loop on kernels without close_range.
void closeFrom(unsigned first, unsigned last, unsigned fdLimit) {
    // first > last is an empty range: with the address pipe on descriptor 3, the lower call is
    // closeFrom(3, 2).
    if (first > last || close_range(first, last, 0) == 0) {
        return;
    }
    for (unsigned fd = first; fd <= last && fd < fdLimit; fd++) {
        close(int(fd));
    }
}

// Only async-signal-safe calls here: the test may run other threads.
[[noreturn]] void execDaemon(pid_t parent, int devNull, int addressFd,
                             unsigned fdLimit, char *const argv[]) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) {
        _exit(127); // The parent died before the line above took effect.
    }
    // A blocked signal mask and ignored signals survive exec. Without this reset, a test that
    // blocks SIGTERM would start a daemon that stop() could end only by SIGKILL.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        signal(sig, SIG_DFL);
    }
    // The copy dup2 makes has no close-on-exec flag, so stdin stays open across exec. The address
    // pipe keeps its number and needs the flag cleared by hand.
    dup2(devNull, STDIN_FILENO);
    fcntl(addressFd, F_SETFD, 0);
    // Leaves the daemon the standard streams and the address pipe. Descriptors the test opened
    // without close-on-exec would otherwise pass into it.
    closeFrom(3, addressFd - 1, fdLimit);
    closeFrom(addressFd + 1, ~0U, fdLimit);
    execv(argv[0], argv);
    // Reached only when execv fails. The parent then sees end of file on the pipe.
    _exit(127);
}

std::string describe(int status) {
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("was killed by ") + strsignal(WTERMSIG(status));
    }
    return "ended";
}

// Reads until a newline or end of file; false when the deadline came first.
bool readLine(int fd, std::string &line) {
    auto deadline = std::chrono::steady_clock::now() + startLimit;
    char buffer[512];
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        // The cast drops fractions, so 1.7 ms left counts as 1 and would wake poll early. Adding
        // one waits 2 ms instead.
        int r = poll(&p, 1, int(left.count()) + 1);
        if (r < 0 && errno != EINTR) {
            throw systemFailure("poll");
        }
        // Timed out or interrupted. The loop works out the remaining time afresh, so signals do
        // not extend the limit.
        if (r <= 0) {
            continue;
        }
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno != EINTR) {
            throw systemFailure("read");
        }
        if (n == 0) {
            return true; // EOF: the caller sees no newline.
        }
        if (n > 0) {
            line.append(buffer, n);
        }
    }
    return true;
}

} // namespace

PrivateBus::PrivateBus(const std::string &extraPolicy) {
    directory_ = makeDirectory();
    try {
        start(extraPolicy);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the child and the directory are
        // cleaned up here. If start() has already reaped the daemon, pid_ is -1 and stop() does
        // nothing.
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
        throw;
    }
}

PrivateBus::~PrivateBus() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void PrivateBus::start(const std::string &extraPolicy) {
    std::string config = writeConfig(directory_, extraPolicy);
    std::string daemon = findDaemon();

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) < 0) {
        throw systemFailure("pipe");
    }
    Descriptor readEnd(highDescriptor(fds[0]));
    Descriptor writeEnd(highDescriptor(fds[1]));
    Descriptor devNull(highDescriptor(open("/dev/null", O_RDONLY | O_CLOEXEC)));
    if (readEnd.fd < 0 || writeEnd.fd < 0 || devNull.fd < 0) {
        throw systemFailure("descriptors for dbus-daemon");
    }

    // Everything the child needs is built now: it may not allocate.
    std::string configArg = "--config-file=" + config;
    std::string addressArg = "--print-address=" + std::to_string(writeEnd.fd);
    std::vector<char *> argv = {daemon.data(), const_cast<char *>("--nofork"),
                                configArg.data(), addressArg.data(), nullptr};
    // Bounds the loop closeFrom falls back to. sysconf returns -1 when there is no fixed limit.
    long openMax = sysconf(_SC_OPEN_MAX);
    unsigned fdLimit = openMax > 0 ? unsigned(openMax) : 65536;
    // Taken before the fork, so the child can tell its real parent from a process that has adopted
    // it.
    pid_t parent = getpid();

    pid_t child = fork();
    if (child < 0) {
        throw systemFailure("fork");
    }
    if (child == 0) {
        execDaemon(parent, devNull.fd, writeEnd.fd, fdLimit, argv.data());
    }
    pid_ = child;
    // Our copy closed, end of file on the pipe means the daemon is gone.
    close(writeEnd.fd);
    // Keeps the destructor of writeEnd from closing the number again, when it might already name
    // another file.
    writeEnd.fd = -1;

    std::string line;
    if (!readLine(readEnd.fd, line)) {
        throw failure("dbus-daemon printed no address within 5 s");
    }
    size_t newline = line.find('\n');
    if (newline == std::string::npos) {
        // Reaping here, before the constructor's catch does it, is what gives the status for the
        // message.
        int status = stop();
        throw failure("dbus-daemon " + describe(status) +
                      " before printing its address; its stderr says why");
    }
    address_ = line.substr(0, newline);
    while (!address_.empty() && std::isspace((unsigned char)address_.back())) {
        address_.pop_back();
    }
}

int PrivateBus::stop() {
    if (pid_ <= 0) {
        return 0;
    }
    pid_t pid = pid_;
    // Cleared before the signal, so a later call cannot signal a PID that was reaped and given to
    // another process.
    pid_ = -1;
    kill(pid, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + stopLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        // An error other than EINTR, such as ECHILD, means there is nothing left to wait for, and
        // status is then still 0.
        if (r == pid || (r < 0 && errno != EINTR)) {
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // SIGKILL cannot be caught or blocked, so the wait below needs no deadline.
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace vestrel::testing
