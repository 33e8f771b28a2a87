// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The line writer of `serve` and `watch`: a reader that stops reading
// never stops the writer.
#include "output.h"

#include "exitstatus.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace vestrelctl {
namespace {

std::string repeated(const std::string &line, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

// A blocking pipe of one page, as a shell or a parent hands one over.
class Pipe {
public:
    Pipe() {
        if (pipe2(fds_, O_CLOEXEC) != 0) {
            throw std::runtime_error("no pipe");
        }
        fcntl(fds_[0], F_SETPIPE_SZ, 4096);
    }
    ~Pipe() {
        closeReader();
        close(fds_[1]);
    }
    int writer() const { return fds_[1]; }
    std::string read(size_t most) {
        std::string bytes(most, '\0');
        const ssize_t n = ::read(fds_[0], bytes.data(), most);
        bytes.resize(n > 0 ? n : 0);
        return bytes;
    }
    void closeReader() {
        if (fds_[0] >= 0) {
            close(fds_[0]);
            fds_[0] = -1;
        }
    }

private:
    int fds_[2] = {-1, -1};
};

TEST(LineWriterTest, KeepsWhatTheReaderDoesNotTake) {
    Pipe pipe;
    {
        LineWriter out(pipe.writer(), "lines");
        EXPECT_EQ(out.pollFd(), -1);
        const std::string line(99, 'x');
        // Forty pages' worth, and the writer never waits.
        for (int i = 0; i < 1600; ++i) {
            out.add(line);
        }
        const size_t waiting = out.waiting();
        EXPECT_GT(waiting, 1500u);
        EXPECT_LT(waiting, 1600u);
        EXPECT_NE(out.pollFd(), -1);
        EXPECT_FALSE(out.backedUp());

        // What the reader takes, the writer fills up again, line by line
        // and in order.
        EXPECT_EQ(pipe.read(4096), repeated(line + "\n", 1600 - waiting));
        out.flush();
        EXPECT_LT(out.waiting(), waiting);
        for (int i = 0; i < 200 && out.waiting() > 0; ++i) {
            EXPECT_EQ(pipe.read(4096).size() % 100, 0u);
            out.flush();
        }
        EXPECT_EQ(out.waiting(), 0u);
        EXPECT_EQ(out.pollFd(), -1);
    }
    // The descriptor handed over stays as it was, for whoever shares it.
    EXPECT_EQ(fcntl(pipe.writer(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(LineWriterTest, BacksUpBeyondAMebibyte) {
    Pipe pipe;
    LineWriter out(pipe.writer(), "lines");
    out.add(std::string(1024 * 1024, 'x'));
    EXPECT_FALSE(out.backedUp());
    out.add(std::string(8192, 'y'));
    EXPECT_TRUE(out.backedUp());
}

TEST(LineWriterTest, AReaderGoneIsAFailure) {
    Pipe pipe;
    LineWriter out(pipe.writer(), "responses");
    out.add("first");
    pipe.closeReader();
    try {
        out.add("second");
        ADD_FAILURE() << "written";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.status, ExitStatus::busFailure);
        EXPECT_EQ(std::string(failure.what()),
                  "cannot write to standard output (Broken pipe): nobody "
                  "reads the responses any more");
    }
}

} // namespace
} // namespace vestrelctl
