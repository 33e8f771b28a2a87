// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "realxdotool.h"

#include "exitstatus.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Finds an xdotool on PATH that is not this very program, runs it as a child process and turns its
// end into a status. runWindowCommands looks the path up through findRealXdotool, hands it to
// runRealXdotool and throws Failure for any status but 0. The child gets this process's
// environment.
extern char **environ;

namespace vestrelctl {
namespace {

std::string realPath(const std::string &path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : "";
}

} // namespace

std::string findRealXdotool() {
    const char *path = std::getenv("PATH");
    const std::string self = realPath("/proc/self/exe");
    std::string dirs = path ? path : "";
    size_t from = 0;
    while (from <= dirs.size()) {
        // With PATH "/a:/b" this tries /a and then /b: the last entry has no colon, so it ends at
        // the string's size, and stepping one past that ends the loop.
        const size_t colon = std::min(dirs.find(':', from), dirs.size());
        const std::string dir = dirs.substr(from, colon - from);
        from = colon + 1;
        // An empty entry, from a leading, trailing or doubled colon, stands for the current
        // directory.
        const std::string candidate = (dir.empty() ? "." : dir) + "/xdotool";
        // Both sides are resolved through symlinks, so a link that leads back to this program is
        // passed over; running it would start this program again.
        if (access(candidate.c_str(), X_OK) == 0 &&
            realPath(candidate) != self) {
            return candidate;
        }
    }
    return "";
}

int runRealXdotool(const std::string &xdotool,
                   const std::vector<std::string> &args, bool showOutput) {
    std::vector<char *> argv;
    // The pointers borrow from `xdotool` and `args`, which outlive the spawn call.
    argv.push_back(const_cast<char *>(xdotool.c_str()));
    for (const auto &arg : args) {
        argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                     O_RDONLY, 0);
    if (!showOutput) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                         O_WRONLY, 0);
    }
    // Ctrl-C may be held back in this process while it waits on the bus;
    // the child gets its signals as usual.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, xdotool.c_str(), &actions, &attributes,
                                  argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        throw Failure(ExitStatus::refused,
                      "cannot run " + xdotool + ": " + std::strerror(error));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal reports 128 plus the signal's number, as shells do: SIGTERM, 15,
    // gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void runWindowCommands(const std::string &tool,
                       const std::vector<std::string> &args, bool showOutput) {
    // Kept for the life of the process, an empty result included, so PATH is searched once.
    static const std::string xdotool = findRealXdotool();
    std::string command = "xdotool";
    for (const auto &arg : args) {
        command += " " + arg;
    }
    if (xdotool.empty()) {
        std::fprintf(stderr, "%s: no real xdotool to run `%s`: skipped\n",
                     tool.c_str(), command.c_str());
        return;
    }
    const int status = runRealXdotool(xdotool, args, showOutput);
    if (status != 0) {
        throw Failure(ExitStatus::refused, "`" + command + "` failed (status " +
                                               std::to_string(status) + ")");
    }
}

} // namespace vestrelctl
