// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The line reader of `type --lines` and `serve`: lines as they arrive, in
// whatever pieces the pipe hands them over.
#include "input.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace vestrelctl {
namespace {

// Both ends are non-blocking, so reading an empty pipe returns at once instead of hanging the
// test. A descriptor of -1 marks an end that is not open.
class Pipe {
public:
    Pipe() {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
            throw std::runtime_error("no pipe");
        }
    }
    ~Pipe() {
        close(fds_[0]);
        closeWriter();
    }
    int reader() const { return fds_[0]; }
    void write(const std::string &bytes) {
        // ASSERT_EQ returns from the function it stands in and so needs one returning void. A
        // short write leaves this method but not the test that called it.
        ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // May be called twice: a test closes the end to signal end of input, and the destructor calls
    // this again. Without the -1 the second call could close a number reused by then.
    void closeWriter() {
        if (fds_[1] >= 0) {
            close(fds_[1]);
            fds_[1] = -1;
        }
    }

private:
    int fds_[2] = {-1, -1};
};

// Drains the reader until next() has no line to give. "|" marks a line that had its newline and
// "<end>" one cut off by the end of input, so a bare "|" is an empty line.
std::vector<std::string> texts(LineReader &reader) {
    std::vector<std::string> out;
    while (const auto line = reader.next()) {
        out.push_back((line->overlong ? "<overlong>" : line->text) +
                      (line->terminated ? "|" : "<end>"));
    }
    return out;
}

TEST(LineReaderTest, LinesAsTheyArrive) {
    Pipe pipe;
    LineReader reader(pipe.reader(), 1000);
    pipe.write("hel");
    ASSERT_TRUE(reader.fill());
    // No newline has come yet, so the three bytes stay in the reader and join "lo" from the next
    // write.
    EXPECT_EQ(texts(reader), std::vector<std::string>{});
    pipe.write("lo\nwor");
    ASSERT_TRUE(reader.fill());
    EXPECT_EQ(texts(reader), std::vector<std::string>{"hello|"});
    pipe.write("ld\n\nдальше\r\n");
    ASSERT_TRUE(reader.fill());
    EXPECT_EQ(texts(reader),
              (std::vector<std::string>{"world|", "|", "дальше\r|"}));
    pipe.write("tail");
    ASSERT_TRUE(reader.fill());
    pipe.closeWriter();
    // Only the end of input releases "tail", as no newline follows it. Filling again stays false
    // and does not give the tail a second time.
    EXPECT_FALSE(reader.fill());
    EXPECT_EQ(texts(reader), std::vector<std::string>{"tail<end>"});
    EXPECT_FALSE(reader.fill());
    EXPECT_EQ(texts(reader), std::vector<std::string>{});
    EXPECT_EQ(reader.error(), "");
}

TEST(LineReaderTest, OverlongLinesAreSkippedNotKept) {
    Pipe pipe;
    LineReader reader(pipe.reader(), 8);
    // Ten bytes already exceed the limit of 8, but the line is reported only once its end is seen,
    // so the next drain but one still has nothing for it.
    pipe.write("short\n0123456789");
    ASSERT_TRUE(reader.fill());
    EXPECT_EQ(texts(reader), std::vector<std::string>{"short|"});
    pipe.write("more and more");
    ASSERT_TRUE(reader.fill());
    EXPECT_EQ(texts(reader), std::vector<std::string>{});
    // The leading newline ends the line begun two writes earlier, which counts as one overlong
    // line. "012345678" is over by a single byte and is refused even though it arrived whole.
    pipe.write("\nok\n012345678\nlast-one-too-long");
    ASSERT_TRUE(reader.fill());
    pipe.closeWriter();
    EXPECT_FALSE(reader.fill());
    EXPECT_EQ(texts(reader),
              (std::vector<std::string>{"<overlong>|", "ok|", "<overlong>|",
                                        "<overlong><end>"}));
}

TEST(LineReaderTest, ReadErrorsEndTheInputAndSayWhy) {
    LineReader reader(-1, 10);
    // fill() returns false for an error as it does for a normal end, and error() tells them apart:
    // it is empty after a normal end.
    EXPECT_FALSE(reader.fill());
    EXPECT_EQ(reader.error(), "Bad file descriptor");
    EXPECT_EQ(reader.next(), std::nullopt);
}

} // namespace
} // namespace vestrelctl
