// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// vestrelctl as a real process against a real instance with the addon, on
// the test's private bus.
#include "addonfixture.h"
#include "utf8.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs vestrelctl as a child process and compares its exit status, stdout and stderr with the
// expected text, while the test itself drives the fields, the panel and the log of the instance at
// the other end. Ctl forks and reaps the process; its reader thread gathers the output under a
// mutex that waitOut, waitErr and finish share. VestrelctlTest::run covers runs that need no
// action in between. A test that must act during a run builds a Ctl, waits for a marker in its
// output, acts, and then calls finish once, because finish joins the reader thread.
extern char **environ;

namespace vestrel::testing {
namespace {

using namespace std::chrono_literals;

// Built by finish after the process is reaped and the reader has ended. With Stdout::neverRead,
// out stays empty, since collect is not given that pipe.
struct CtlResult {
    // The exit status, or minus the signal that ended the process.
    int status = -1;
    std::string out;
    std::string err;
};

// Lets an assertion end in "<< result", so that a wrong exit status is reported together with both
// streams of the run.
std::ostream &operator<<(std::ostream &os, const CtlResult &r) {
    return os << "status " << r.status << "\n--- stdout\n"
              << r.out << "--- stderr\n"
              << r.err << "---";
}

// Whether the test reads what vestrelctl writes to stdout.
enum class Stdout { read, neverRead };

// One run of vestrelctl: standard input from a memory file, stdout and
// stderr collected while it runs, or stdout a pipe of one page that
// nobody reads. It never outlives the object, nor the test thread
// (PR_SET_PDEATHSIG).
class Ctl {
public:
    // `set`: NAME=VALUE entries in place of the test's own.
    Ctl(const std::vector<std::string> &args, const std::string &busAddress,
        const std::string &input = "", Stdout stdoutMode = Stdout::read,
        const std::vector<std::string> &set = {}) {
        // The first word is both argv[0] and the path given to execve, so no PATH lookup takes
        // place for vestrelctl itself.
        std::vector<std::string> words = {VESTRELCTL_PATH};
        words.insert(words.end(), args.begin(), args.end());
        // The entries that must win go in first. The loop below then adds an inherited variable
        // only if its name is not there yet, so a PATH in `set` replaces the inherited PATH
        // instead of standing beside it.
        std::vector<std::string> env = set;
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress);
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            // The name keeps its "=", so that PATH= does not match an entry such as PATHEXT=. For
            // an entry without "=", npos + 1 wraps to 0 and the name is empty; an empty name
            // matches the first kept entry, and the odd entry is dropped.
            const std::string name = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(env.begin(), env.end(), [&](const auto &kept) {
                    return kept.compare(0, name.size(), name) == 0;
                })) {
                env.push_back(entry);
            }
        }
        // The pointer lists are made before fork, because the child must not allocate. They point
        // into `words` and `env`, so neither vector nor its strings may change from here to
        // execve.
        std::vector<char *> argv = pointers(words);
        std::vector<char *> envp = pointers(env);

        // The whole input is in the memory file before the child starts. The child reads it and
        // then meets end of file, and no thread has to feed a pipe that might fill up.
        const int in = memfd_create("vestrelctl-stdin", MFD_CLOEXEC);
        int out[2];
        int err[2];
        if (in < 0 || pipe2(out, O_CLOEXEC) < 0 || pipe2(err, O_CLOEXEC) < 0) {
            throw std::runtime_error("Ctl: no pipes");
        }
        if (write(in, input.data(), input.size()) !=
                static_cast<ssize_t>(input.size()) ||
            lseek(in, 0, SEEK_SET) != 0) {
            throw std::runtime_error("Ctl: cannot write standard input");
        }
        // Taken before fork, so that the child can tell whether its parent is still the process
        // that made it.
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls until exec.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the parent ended between fork and prctl, the death signal was set too late to be
            // sent. The child then has another parent, and leaves here instead of running on
            // alone.
            if (getppid() != parent) {
                _exit(127);
            }
            // dup2 clears close-on-exec on the copies, so descriptors 0, 1 and 2 survive the exec
            // while the originals, all opened close-on-exec, do not.
            dup2(in, STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            execve(argv[0], argv.data(), envp.data());
            // Reached only if execve failed. finish then reports status 127, which no test here
            // expects.
            _exit(127);
        }
        close(in);
        // The parent has to give up its write ends. While it held one, the pipe would not reach
        // end of file when vestrelctl exits, and the join of the reader would hang.
        close(out[1]);
        close(err[1]);
        // Throwing from the constructor means that ~Ctl does not run. That matters because pid_ is
        // -1 here, and kill(-1, SIGKILL) would go to every process the user may signal.
        if (pid_ < 0) {
            close(out[0]);
            close(err[0]);
            throw std::runtime_error("Ctl: fork failed");
        }
        if (stdoutMode == Stdout::neverRead) {
            // The read end stays open in unread_, so a writer finds the pipe full rather than
            // broken, which would bring SIGPIPE or EPIPE. The -1 left in out[0] tells collect to
            // leave stdout alone.
            unread_ = out[0];
            fcntl(unread_, F_SETPIPE_SZ, 4096);
            out[0] = -1;
        }
        // From here collect owns the descriptors it is given and closes each one when a read
        // yields end of file or an error. The thread starts after fork, so the child is forked
        // without it.
        reader_ = std::thread(&Ctl::collect, this, out[0], err[0]);
    }

    // The kill comes before the join: the reader ends when the write ends of the pipes close,
    // which for a vestrelctl still running takes its death. A process already reaped is not
    // signalled, as its pid may belong to another one by now.
    ~Ctl() {
        if (!reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
        if (reader_.joinable()) {
            reader_.join();
        }
        if (unread_ >= 0) {
            close(unread_);
        }
    }

    pid_t pid() const { return pid_; }

    // Polls without blocking and remembers the result in reaped_, since a child can be waited for
    // only once. The wait status stays in status_ for finish to decode.
    bool running() {
        if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
        }
        return !reaped_;
    }

    // True once `needle` has been written to stdout (or stderr).
    bool waitOut(const std::string &needle) { return waitFor(out_, needle); }
    bool waitErr(const std::string &needle) { return waitFor(err_, needle); }

    // Polls every 5 ms up to the limit; a run that overstays fails the test and is killed, which
    // gives status -9. The join makes sure that output written just before the exit is in the
    // result. A second call would join a thread that is no longer joinable, and that throws.
    CtlResult finish(std::chrono::milliseconds limit = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        if (running()) {
            ADD_FAILURE() << "vestrelctl did not end within " << limit.count()
                          << " ms; killed";
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            reaped_ = true;
        }
        reader_.join();
        CtlResult result;
        // An exit with 130 gives 130, while death by an unhandled SIGINT would give -2. The
        // interrupt tests can thus tell that vestrelctl caught the signal and ended by itself.
        result.status =
            WIFEXITED(status_) ? WEXITSTATUS(status_) : -WTERMSIG(status_);
        std::lock_guard lock(mutex_);
        result.out = out_;
        result.err = err_;
        return result;
    }

    // With Stdout::neverRead: true once vestrelctl has filled the pipe, so
    // far that no line of its fits any more (a write of less than a page
    // goes in whole or not at all).
    bool waitStdoutFull() {
        // The margin stands for a last line that no longer fits. With a pipe of 4096 bytes the
        // wait ends at 3840 queued bytes, because the count may stop short of 4096 for good.
        constexpr int longestLine = 256;
        // Asked of the kernel rather than taken to be 4096, because F_SETPIPE_SZ may round the
        // size up and its result is not looked at.
        const int size = fcntl(unread_, F_GETPIPE_SZ);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        int queued = 0;
        while ((ioctl(unread_, FIONREAD, &queued) != 0 ||
                queued + longestLine < size) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        return queued + longestLine >= size;
    }

private:
    // The list borrows the characters of `words`, hence the non-const reference, and ends with the
    // null pointer that execve needs to find its end.
    static std::vector<char *> pointers(std::vector<std::string> &words) {
        std::vector<char *> list;
        for (auto &word : words) {
            list.push_back(word.data());
        }
        list.push_back(nullptr);
        return list;
    }

    // `stream` is a reference to out_ or err_, so it may be read only with the mutex held. Each
    // wake searches all the text so far, which finds a needle split over two reads or one that
    // came before the call. Once both streams have ended the wait stops early, and the last search
    // decides the result.
    bool waitFor(const std::string &stream, const std::string &needle) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10s, [&] {
            return stream.find(needle) != std::string::npos || closed_;
        });
        return stream.find(needle) != std::string::npos;
    }

    // The body of the reader thread. It serves both pipes from one poll, so that vestrelctl cannot
    // block on one full pipe while the test waits for the other. poll skips entries with a
    // negative descriptor, which is how an ended stream, or the stdout of Stdout::neverRead, drops
    // out.
    void collect(int out, int err) {
        pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
        std::string *into[2] = {&out_, &err_};
        int open = out < 0 ? 1 : 2;
        while (open > 0 && poll(fds, 2, -1) >= 0) {
            for (int i = 0; i < 2; ++i) {
                // Any event counts, not just POLLIN: when the writer goes with nothing left to
                // read, poll reports POLLHUP alone, and the read below has to run to see the end
                // of file.
                if (fds[i].fd < 0 || !fds[i].revents) {
                    continue;
                }
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
                // Taken after the read and released at the end of this pass, so a waiting test
                // sees the text and the closing of a stream only in a finished state.
                std::lock_guard lock(mutex_);
                if (n > 0) {
                    into[i]->append(buffer, n);
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
                changed_.notify_all();
            }
        }
        // Set once the loop has ended, so that a test waiting for text that can no longer come
        // fails at once rather than after 10 s.
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    pid_t pid_ = -1;
    // The raw status from waitpid, which means something only after the process has been reaped.
    int status_ = 0;
    // Used by the test thread alone, like pid_ and status_, and therefore not under the mutex.
    bool reaped_ = false;
    // Guards out_, err_ and closed_, which the reader thread writes and the test thread reads.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string out_;
    std::string err_;
    bool closed_ = false;
    // The read end of stdout with Stdout::neverRead, otherwise -1. It stays open until the
    // destructor closes it.
    int unread_ = -1;
    std::thread reader_;
};

// The newline that ends the text adds no empty line: "a\nb\n" gives two entries, and empty text
// gives none. An empty line in the middle is kept, so the one-line checks on stderr count it.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// The value of the "key: value" line of vestrelctl's output.
std::string valueOf(const std::string &out, const std::string &key) {
    for (const auto &line : lines(out)) {
        // rfind with position 0 is a test for a prefix. The key must start the line and be
        // followed by ": ", and the first such line wins.
        if (line.rfind(key + ": ", 0) == 0) {
            return line.substr(key.size() + 2);
        }
    }
    // A missing key fails the test with the whole output shown, and the empty string lets the
    // comparisons of the caller go on.
    ADD_FAILURE() << "no " << key << " in\n" << out;
    return "";
}

// The text with each timestamp of vestrelctl, such as
// "2025-03-01 14:05:09.042", replaced by "<time>".
std::string maskTimestamps(const std::string &text) {
    // A "d" stands for one digit and any other character for itself. The shape has 23 characters,
    // and exactly that many are replaced at a match.
    const std::string shape = "dddd-dd-dd dd:dd:dd.ddd";
    auto stampAt = [&](size_t at) {
        // The callers pass `at` below text.size(), so the subtraction cannot wrap around.
        if (text.size() - at < shape.size()) {
            return false;
        }
        for (size_t i = 0; i < shape.size(); ++i) {
            // Unsigned, because std::isdigit is undefined for negative values, which a plain char
            // may hold for the bytes of UTF-8 text.
            const unsigned char c = text[at + i];
            if (shape[i] == 'd' ? !std::isdigit(c) : c != shape[i]) {
                return false;
            }
        }
        return true;
    };
    std::string masked;
    for (size_t at = 0; at < text.size();) {
        if (stampAt(at)) {
            masked += "<time>";
            at += shape.size();
        } else {
            masked += text[at++];
        }
    }
    return masked;
}

// Reads the name that the kernel keeps for this process. Linux cuts it to 15 characters, so it may
// be shorter than the file name of the test program.
std::string processName() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The fixture's companion gives vestrel.Vestrel up, so that each run of
// vestrelctl can take it.
class VestrelctlTest : public AddonTest {
protected:
    VestrelctlTest() { owner->releaseName(companionName); }

    // Blocks until vestrelctl has ended, so nothing can be done to the field in the meantime.
    // Tests that need to do so construct a Ctl themselves.
    CtlResult run(const std::vector<std::string> &args,
                  const std::string &input = "") {
        return Ctl(args, bus.address(), input).finish();
    }
    // The current focus number, as vestrelctl tells it.
    int32_t currentFocus() {
        // This is a complete run of vestrelctl, which takes the companion name and gives it up
        // again, so it cannot be used while another Ctl of the test holds that name.
        const auto result = run({"context"});
        EXPECT_EQ(result.status, 0) << result;
        return std::stoi(valueOf(result.out, "focus"));
    }
};

TEST_F(VestrelctlTest, QueriesOfAFocusedField) {
    // The first 10 characters are "Hi there. ", so the cursor stands after a sentence end and a
    // space and in front of "next". That gives position space, before sentence and after word.
    focusedEditor("gedit", "x11::0", "Hi there. next",
                  {fcitx::CapabilityFlag::SurroundingText,
                   fcitx::CapabilityFlag::Multiline,
                   fcitx::CapabilityFlag::Email},
                  10);
    const int32_t number = currentFocus();
    const std::string n = std::to_string(number);

    // The global --json is given after the command in one case and before it in another, and both
    // places have to work.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"context"},
         "focus: " + n +
             "\nreachable: yes\nkinds: multiline email\nprogram: gedit\n"
             "frontend: vestrel-editor\nposition: space\n"},
        {{"context", "--json"},
         "{\"focus\":" + n +
             ",\"reachable\":true,\"kinds\":[\"multiline\",\"email\"],"
             "\"program\":\"gedit\",\"frontend\":\"vestrel-editor\","
             "\"position\":\"space\"}\n"},
        {{"around"}, "focus: " + n + "\nbefore: sentence\nafter: word\n"},
        {{"--json", "around"},
         "{\"focus\":" + n + ",\"before\":\"sentence\",\"after\":\"word\"}\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto result = run(c.args);
        EXPECT_EQ(result.status, 0) << result;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(VestrelctlTest, NothingReachable) {
    auto *field = newTestField();
    focusIn(field);
    // Read while the field has focus. The output below must carry the same number, which shows
    // that losing focus changes reachable but not the number.
    const std::string n = std::to_string(currentFocus());
    focusOut(field);
    const auto result = run({"context"});
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.out, "focus: " + n +
                              "\nreachable: no\nkinds: (none)\nprogram: "
                              "(none)\nfrontend: (none)\nposition: unknown\n");
}

// Gives each test a field that already has focus. The runs commit into it, and commitsTo(field)
// tells what arrived, piece by piece.
class VestrelctlCommitTest : public VestrelctlTest {
protected:
    VestrelctlCommitTest() {
        field = newTestField();
        focusIn(field);
    }
    fcitx::InputContext *field = nullptr;
};

TEST_F(VestrelctlCommitTest, AtOnceArrivesInTheField) {
    // Mixes Cyrillic, Chinese, an emoji joined from several code points, and an e followed by a
    // combining accent.
    const std::string text =
        "Съешь же 这些 👩🏽‍🤝‍👨🏿 cafe\xCC\x81";
    // The lengths vestrelctl tells are in code points, neither bytes nor visible characters: a
    // Cyrillic letter of two bytes counts as 1, and the e with its combining accent as 2.
    const std::string length = std::to_string(decodeUtf8(text).size());
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"commit", text},
         "code: 0 (the whole text was committed at once)\njob: 0\n"
         "delivered: " +
             length + "/" + length + "\n"},
        {{"commit", "--json", "--", text},
         "{\"code\":0,\"meaning\":\"the whole text was committed at once\","
         "\"job\":0,\"delivered\":" +
             length + ",\"total\":" + length + "}\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[1]);
        const auto result = run(c.args);
        EXPECT_EQ(result.status, 0) << result;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
    // commitsTo gathers over the whole test, so both runs show here, each as one undivided commit.
    EXPECT_EQ(commitsTo(field), (std::vector<std::string>{text, text}));
}

TEST_F(VestrelctlCommitTest, PacedJobDrawsItsProgressAndWaitsForTheEnd) {
    // Ten characters in chunks of 4 make three commits of 4, 4 and 2. The bar has 30 places, so
    // 4/10 fills 12 of them, 8/10 fills 24, and 10/10 all of them.
    const auto result =
        run({"commit", "--chunk", "4", "--pause", "20", "abcdefghij"});
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(commitsTo(field),
              (std::vector<std::string>{"abcd", "efgh", "ij"}));
    // Not a terminal: every step on a line of its own.
    EXPECT_EQ(lines(result.err), (std::vector<std::string>{
                                     "[############------------------] 4/10",
                                     "[########################------] 8/10",
                                     "[##############################] 10/10",
                                 }));
    // The number of the job is not known beforehand, so it is read from the output and put into
    // the expected text. It must be above 0, since 0 is what a commit without a job reports.
    const std::string job = valueOf(result.out, "job");
    EXPECT_GT(std::stoi(job), 0);
    EXPECT_EQ(result.out,
              "code: 1 (the first chunk was committed; a paced job delivers "
              "the rest)\njob: " +
                  job +
                  "\nstatus: 0 (done: the last chunk was committed)\n"
                  "delivered: 10/10\n");
}

TEST_F(VestrelctlCommitTest, PacedJobEndingEarlyIsARefusal) {
    // The pause of 300 ms leaves time to take the focus away between the first chunk and the
    // second.
    Ctl ctl({"commit", "--chunk", "4", "--pause", "300", "abcdefghij"},
            bus.address());
    // The progress line shows that the first chunk has gone out. Dropping the focus sooner could
    // have the commit refused outright instead of ending a job that is under way.
    ASSERT_TRUE(ctl.waitErr("] 4/10\n"));
    focusOut(field);
    const auto result = ctl.finish();
    EXPECT_EQ(result.status, 1) << result;
    EXPECT_NE(result.out.find("\nstatus: 3 (ended early: the field lost focus "
                              "or turned the input method off)\ndelivered: "
                              "4/10\n"),
              std::string::npos)
        << result;
    // Only the last line is compared, because the progress line for 4/10 comes before it on
    // stderr.
    EXPECT_EQ(lines(result.err).back(),
              "vestrelctl: job " + valueOf(result.out, "job") +
                  " ended early: the field lost focus or turned the input "
                  "method off (status 3)");
    EXPECT_EQ(commitsTo(field), std::vector<std::string>{"abcd"});
}

TEST_F(VestrelctlCommitTest, InterruptedJobEndsAndTheNextOwnerHearsNothing) {
    // With a pause of 2000 ms, the second chunk is still outstanding when the signal arrives.
    Ctl commit({"commit", "--chunk", "4", "--pause", "2000", "abcdefgh"},
               bus.address());
    ASSERT_TRUE(commit.waitErr("] 4/8\n"));
    kill(commit.pid(), SIGINT);
    const auto interrupted = commit.finish();
    // 130 is the usual 128 plus the number of SIGINT, 2, here as an ordinary exit status.
    EXPECT_EQ(interrupted.status, 130) << interrupted;
    EXPECT_EQ(interrupted.out, "");
    const std::string said = "\nvestrelctl: interrupted; job ";
    const auto at = interrupted.err.find(said);
    ASSERT_NE(at, std::string::npos) << interrupted;
    // std::stoi stops at the first character that is no digit, so "7 ends as" yields 7. The whole
    // tail is then compared with that number put back in.
    const std::string job =
        std::to_string(std::stoi(interrupted.err.substr(at + said.size())));
    EXPECT_EQ(interrupted.err.substr(at),
              said + job + " ends as vestrelctl leaves the bus\n");

    // The job was the leaver's: whoever owns the name next is told nothing
    // of it, and nothing more lands.
    const auto watched = run({"watch", "--seconds", "2.5"});
    EXPECT_EQ(watched.status, 0) << watched;
    EXPECT_EQ(watched.out, "");
    EXPECT_EQ(commitsTo(field), std::vector<std::string>{"abcd"});
    const auto log = logMessages();
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [&job](const std::string &line) {
                               // The log must tell that the job ended with code 5 after 4 of 8
                               // characters. The comma after the number keeps job 1 from matching
                               // job 12.
                               return line.find(", задание " + job +
                                                ", код 5, отдано 4 из 8") !=
                                      std::string::npos;
                           }),
              log.end());
}

TEST_F(VestrelctlCommitTest, NoLengthsOfWhatGoesIntoAPasswordField) {
    // From here on the field counts as a password field, so the outputs below must hold no length,
    // neither in the lines nor as JSON members, even for a refused commit.
    setCapabilities(field, fcitx::CapabilityFlag::Password);
    const std::string n = std::to_string(currentFocus());
    // One above the current number, so it cannot be the current one, and nothing in this test
    // moves the focus.
    const std::string stale = std::to_string(currentFocus() + 1);
    const std::string done = "code: 0 (the whole text was committed at "
                             "once)\njob: 0\ndelivered: not told (a password "
                             "or sensitive field)\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"commit", "s3cret"}, 0, done, ""},
        {{"commit", "--focus", n, "s3cret"}, 0, done, ""},
        // In one piece, so no progress bar either.
        {{"commit", "--chunk", "2", "--pause", "10", "s3cret"}, 0, done, ""},
        {{"commit", "--json", "s3cret"},
         0,
         "{\"code\":0,\"meaning\":\"the whole text was committed at once\","
         "\"job\":0}\n",
         ""},
        {{"commit", "--focus", stale, "s3cret"},
         1,
         "code: 2 (the focus number is not the current one)\njob: 0\n"
         "delivered: not told (a password or sensitive field)\n",
         "vestrelctl: commit refused: the focus number is not the current "
         "one (code 2)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[1]);
        const auto result = run(c.args);
        EXPECT_EQ(result.status, c.status) << result;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    // Of the five runs, the one with the stale focus number is refused. The run with --chunk 2
    // still arrives as a single commit.
    EXPECT_EQ(commitsTo(field), std::vector<std::string>(4, "s3cret"));
}

TEST_F(VestrelctlCommitTest, TextFromStandardInput) {
    // Input is sent as it is, including a newline at its end: the first text counts 13 code points
    // with it, so its run must report 13/13.
    const struct {
        std::vector<std::string> args;
        std::string input;
    } cases[] = {
        {{"commit"}, "from stdin ✓\n"},
        {{"commit", "-"}, "dash: 🌍"},
        {{"commit", "--chunk", "3", "--pause", "10", "-"}, "paced stdin"},
    };
    // Grows along with the field: commitsTo returns everything since the test began, so each pass
    // compares with all the inputs up to now.
    std::string sent;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const auto result = run(c.args, c.input);
        EXPECT_EQ(result.status, 0) << result;
        const auto length = std::to_string(decodeUtf8(c.input).size());
        EXPECT_EQ(valueOf(result.out, "delivered"), length + "/" + length);
        sent += c.input;
        // The chunks are joined before comparing, because the paced case delivers its text in
        // pieces of 3.
        std::string arrived;
        for (const auto &chunk : commitsTo(field)) {
            arrived += chunk;
        }
        EXPECT_EQ(arrived, sent);
    }
}

TEST_F(VestrelctlCommitTest, TextThatIsNoDBusStringIsAUsageError) {
    // The bytes in the messages count from 0, so the bad byte after "ok" is byte 2. The text with
    // a NUL is built with its length, as the literal alone would end at the NUL, and it comes
    // through standard input because an argument cannot hold one. The bytes EF BF BE encode
    // U+FFFE, a noncharacter in otherwise well-formed UTF-8.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string error;
    } cases[] = {
        {{"commit"},
         "ok\xff",
         "vestrelctl: standard input cannot be sent as a D-Bus string: byte "
         "2 is a NUL, not valid UTF-8, or a noncharacter\n"},
        {{"commit"},
         std::string("a\0b", 3),
         "vestrelctl: standard input cannot be sent as a D-Bus string: byte "
         "1 is a NUL, not valid UTF-8, or a noncharacter\n"},
        {{"commit", "\xEF\xBF\xBE"},
         "",
         "vestrelctl: TEXT cannot be sent as a D-Bus string: byte 0 is a "
         "NUL, not valid UTF-8, or a noncharacter\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        const auto result = run(c.args, c.input);
        EXPECT_EQ(result.status, 2) << result;
        EXPECT_EQ(result.err, c.error);
        EXPECT_EQ(result.out, "");
    }
    // Each text was turned down as a whole; the part before the bad byte was not sent either.
    EXPECT_TRUE(commitsTo(field).empty());
}

TEST_F(VestrelctlCommitTest, FocusNumberOption) {
    const int32_t number = currentFocus();
    // The number after the current one is refused with code 2. The field is in focus and would
    // take text, so the refusal is due to the number alone.
    const auto stale =
        run({"commit", "--focus", std::to_string(number + 1), "stale"});
    EXPECT_EQ(stale.status, 1) << stale;
    EXPECT_EQ(stale.out, "code: 2 (the focus number is not the current "
                         "one)\njob: 0\ndelivered: 0/5\n");
    EXPECT_EQ(stale.err, "vestrelctl: commit refused: the focus number is not "
                         "the current one (code 2)\n");
    EXPECT_TRUE(commitsTo(field).empty());

    // The form with "=" must work as well as the one with a separate word.
    const auto current =
        run({"commit", "--focus=" + std::to_string(number), "current"});
    EXPECT_EQ(current.status, 0) << current;
    EXPECT_EQ(commitsTo(field), std::vector<std::string>{"current"});
}

TEST_F(VestrelctlCommitTest, RefusalsExitWithStatusOne) {
    // Without focus, commit and cue have no field to work on. undo and undo-check fail because
    // nothing was inserted in this test.
    focusOut(field);
    const struct {
        std::vector<std::string> args;
        std::string code;
        std::string error;
    } cases[] = {
        {{"commit", "x"},
         "3",
         "vestrelctl: commit refused: no field has focus, or its client "
         "turned the input method off (code 3)\n"},
        {{"undo-check"},
         "2",
         "vestrelctl: not undoable: no insertion to take back under this "
         "focus number and field (code 2)\n"},
        {{"undo", "x", "y"},
         "2",
         "vestrelctl: undo refused: no insertion to take back under this "
         "focus number and field, or INSERTED is not the text that went in "
         "(code 2)\n"},
        {{"cue", "listening"},
         "3",
         "vestrelctl: no cue: no usable field: nothing has focus, the input "
         "method is off there, or its panel cannot be reached (code 3)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        const auto result = run(c.args);
        EXPECT_EQ(result.status, 1) << result;
        EXPECT_EQ(result.err, c.error);
        // The code is compared together with the space after it, so that "3 " does not match a
        // longer number such as 30.
        EXPECT_EQ(valueOf(result.out, "code").substr(0, 2), c.code + " ");
    }
    EXPECT_TRUE(commitsTo(field).empty());
}

TEST_F(VestrelctlCommitTest, InvalidArgsOfTheAddon) {
    // These arguments pass the checks of vestrelctl itself and are refused by the addon, whose
    // Russian message is shown after the name of the method. The status is 2, as for a usage
    // error. A pause of 5, for instance, lies below the lower limit of 10.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"commit", ""},
         "vestrelctl: the addon refused the arguments of Commit: пустой "
         "текст\n"},
        {{"commit", "--chunk", "4", "--pause", "5", "abcdefgh"},
         "vestrelctl: the addon refused the arguments of Commit: pause_ms "
         "вне 10…10000\n"},
        {{"cue", ""},
         "vestrelctl: the addon refused the arguments of Cue: пусты up и "
         "pre\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        const auto result = run(c.args);
        EXPECT_EQ(result.status, 2) << result;
        EXPECT_EQ(result.err, c.error);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(commitsTo(field).empty());
}

TEST_F(VestrelctlTest, UndoAcrossTwoRuns) {
    auto *editor = focusedEditor("xed", "x11::0", "Dear ");
    const std::string n = std::to_string(currentFocus());

    ASSERT_EQ(run({"commit", "wörld"}).status, 0);
    EXPECT_EQ(buffer(editor), "Dear wörld");
    // The editor has not yet shown the text in place.
    const auto early = run({"undo-check"});
    EXPECT_EQ(early.status, 1) << early;
    EXPECT_EQ(valueOf(early.out, "code").substr(0, 2), "6 ");
    // After this the same check gives code 0 where it gave 6 before: the insertion becomes
    // undoable once the editor has reported its text.
    report(editor);
    const auto check = run({"undo-check", "--focus", n});
    EXPECT_EQ(check.status, 0) << check;
    EXPECT_EQ(check.out, "focus: " + n +
                             "\ncode: 0 (the last insertion can be taken "
                             "back now)\n");

    // undo is given the text that went in as well as the replacement, so it works from a process
    // other than the one that committed. It must replace "wörld" by itself and leave "Dear "
    // alone.
    const auto undo = run({"undo", "wörld", "world 🌍"});
    EXPECT_EQ(undo.status, 0) << undo;
    EXPECT_EQ(undo.out, "focus: " + n +
                            "\ncode: 0 (the insertion was taken back and the "
                            "replacement put in its place)\n");
    EXPECT_EQ(buffer(editor), "Dear world 🌍");
    // The replacement itself cannot be taken back.
    report(editor);
    // The editor has reported the replacement, so the code is 2, nothing to take back, and no
    // longer the 6 of a text not yet shown.
    const auto again = run({"undo", "world 🌍", "x"});
    EXPECT_EQ(again.status, 1) << again;
    EXPECT_EQ(valueOf(again.out, "code").substr(0, 2), "2 ");
    EXPECT_EQ(buffer(editor), "Dear world 🌍");
}

TEST_F(VestrelctlTest, CueStaysWhileTheNameIsHeldAndGoesWithIt) {
    auto *field = newTestField();
    focusIn(field);
    // The empty argument in the middle leaves the second text of the cue empty while the third is
    // set. The hold of 1500 ms gives the checks time to run while the process lives.
    Ctl ctl({"cue", "--hold", "1500", "listening", "", "en"}, bus.address());
    ASSERT_TRUE(ctl.waitOut("code: 0 (the cue is shown)\n"));
    EXPECT_EQ(panel(field), (Panel{"listening", "", "en"}));
    // Seen while vestrelctl still held the name.
    EXPECT_TRUE(ctl.running());

    const auto result = ctl.finish();
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.err, "vestrelctl: holding vestrel.Vestrel for 1500 ms so "
                          "that the cue stays up (Ctrl-C ends it)\n");
    // The addon learns of the lost name through the bus, perhaps after vestrelctl has been reaped,
    // so the panel is polled for up to 5 s.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (panel(field).up == "listening" &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(panel(field), (Panel{"", "", ""}));
    // Taken down because the owner changed, not by the addon's own timer.
    EXPECT_TRUE(logged("строка у курсора: снята, причина 5"));
    EXPECT_FALSE(logged("строка у курсора: снята, причина 2"));
}

TEST_F(VestrelctlTest, NameHeldByAnotherPeer) {
    // The fixture has released the name, so this peer can take it. The peer lives in the test
    // process, which is why the message must show the pid and the name of this very process.
    ASSERT_TRUE(stranger->requestName(companionName));
    const auto result = run({"context"});
    EXPECT_EQ(result.status, 3) << result;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vestrelctl: vestrel.Vestrel is held by " +
                              stranger->uniqueName() + " (pid " +
                              std::to_string(getpid()) + ", " + processName() +
                              "); only one companion can own it at a time\n");
}

TEST_F(VestrelctlTest, WatchPrintsFocusSignals) {
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "lines");
        // A field new to the addon moves the focus number on by one.
        auto *field = newTestField();
        // Worked out before the process starts, while the new field has no focus yet: the number
        // is still the old one, and focusIn below raises it by one.
        const std::string n = std::to_string(currentFocus() + 1);
        // Ends the run after two signals, the one for gaining focus and the one for losing it.
        // Both carry the same number, since losing focus does not raise it.
        std::vector<std::string> args = {"watch", "--count", "2"};
        if (json) {
            args.push_back("--json");
        }
        Ctl ctl(args, bus.address());
        // The focus may move only after this line has appeared; a signal sent earlier could be
        // missed, and the run would then wait for a second one that does not come.
        ASSERT_TRUE(ctl.waitErr("watching"));
        focusIn(field);
        focusOut(field);
        const auto result = ctl.finish();
        EXPECT_EQ(result.status, 0) << result;
        const std::string expected =
            json ? "{\"time\":\"<time>\",\"signal\":\"Focus\",\"focus\":" + n +
                       ",\"live\":true}\n{\"time\":\"<time>\",\"signal\":"
                       "\"Focus\",\"focus\":" +
                       n + ",\"live\":false}\n"
                 : "<time> Focus focus=" + n +
                       " live=yes\n<time> Focus focus=" + n + " live=no\n";
        EXPECT_EQ(maskTimestamps(result.out), expected);
    }
}

TEST_F(VestrelctlTest, WatchEndsAfterItsTimeOrOnInterrupt) {
    const auto timed = run({"watch", "--seconds", "0.3"});
    EXPECT_EQ(timed.status, 0) << timed;
    EXPECT_EQ(timed.out, "");

    Ctl ctl({"watch"}, bus.address());
    ASSERT_TRUE(ctl.waitErr("watching"));
    kill(ctl.pid(), SIGINT);
    const auto interrupted = ctl.finish();
    // Ctrl-C is the regular way to end a watch, so the status is 0 here, while an interrupted
    // commit gives 130.
    EXPECT_EQ(interrupted.status, 0) << interrupted;
    EXPECT_EQ(interrupted.err, "vestrelctl: watching the signals of "
                               "vestrel.Input1 (Ctrl-C stops)\n");
}

TEST_F(VestrelctlTest, WatchStopsAtOnceWhenNobodyReadsItsOutput) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        auto *field = newTestField();
        // With nobody reading, the lines collect in a pipe of one page. The process must still
        // react to the signal although its output cannot go anywhere.
        Ctl ctl({"watch"}, bus.address(), "", Stdout::neverRead);
        ASSERT_TRUE(ctl.waitErr("watching"));
        // Some 45 bytes a line: more than a page of signals.
        for (int i = 0; i < 100; ++i) {
            focusIn(field);
            focusOut(field);
        }
        ASSERT_TRUE(ctl.waitStdoutFull());
        kill(ctl.pid(), signal);
        // A process stuck in a write would not end by itself, so the limit is 10 s instead of the
        // usual 30 s. Both signals lead to status 130.
        const auto result = ctl.finish(10s);
        EXPECT_EQ(result.status, 130) << result;
        const std::string said = "\nvestrelctl: interrupted; ";
        const auto at = result.err.find(said);
        ASSERT_NE(at, std::string::npos) << result;
        // How many lines fit depends on their lengths, so the number is read from the message and
        // only has to be above 0.
        const int unwritten = std::stoi(result.err.substr(at + said.size()));
        EXPECT_GT(unwritten, 0);
        EXPECT_EQ(result.err.substr(at),
                  said + std::to_string(unwritten) +
                      " signals not written: standard output takes no more\n");
        destroy(field);
    }
    // The name went with it.
    EXPECT_EQ(run({"cue-off"}).status, 0);
}

// Usage errors are found before any bus is touched: this address leads
// nowhere, and a bus error would give status 4.
TEST(VestrelctlUsageTest, UsageErrorsGiveStatusTwoAndOneLine) {
    // The first entry has no command at all. Others lack a value, give a bad one, or use an option
    // where it does not belong, such as --pause without --chunk or --hold with commit.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"context", "extra"},
        {"commit", "--chunk"},
        {"commit", "--chunk", "four", "x"},
        {"commit", "--pause", "20", "x"},
        {"commit", "--hold", "1", "x"},
        {"commit", "-x"},
        {"undo", "only-one"},
        {"cue"},
        {"cue", "a", "b", "c", "d"},
        {"cue", "--hold", "-1", "x"},
        {"watch", "--count", "0"},
        {"watch", "--seconds", "-2"},
        {"help", "nosuch"},
        {"--json=yes", "context"},
    };
    for (const auto &args : cases) {
        std::string joined;
        for (const auto &arg : args) {
            joined += " " + arg;
        }
        SCOPED_TRACE(joined);
        const auto result = Ctl(args, "unix:path=/nonexistent").finish();
        EXPECT_EQ(result.status, 2) << result;
        EXPECT_EQ(result.out, "");
        // An assertion, because the next line would say little about an output of no line or of
        // several.
        ASSERT_EQ(lines(result.err).size(), 1u) << result;
        EXPECT_EQ(result.err.rfind("vestrelctl: ", 0), 0u);
    }
}

// Starts each test with an empty editor in focus and keeps its focus number as text, ready for an
// argument list or an expected output.
class VestrelctlKeyTest : public VestrelctlTest {
protected:
    VestrelctlKeyTest() {
        editor = focusedEditor("xed", "x11::0", "");
        number = std::to_string(currentFocus());
    }
    std::vector<std::string> keys() {
        // Runs on the loop, where the keys arrive, and empties the list as it reads. Each call
        // thus returns only what has come since the last one.
        return host->onLoop([this] { return std::exchange(editor->keys, {}); });
    }
    // Counts over the whole log of the test, so the numbers expected of it add up from run to run.
    int keyLines() {
        const auto log = logMessages();
        return std::count_if(log.begin(), log.end(), [](const auto &line) {
            return line.rfind("Key: ", 0) == 0;
        });
    }

    EditorField *editor = nullptr;
    std::string number;
};

TEST_F(VestrelctlKeyTest, ChordsInOneCallOrOneCallEach) {
    const auto once = run({"key", "BackSpace", "ctrl+a"});
    EXPECT_EQ(once.status, 0) << once;
    EXPECT_EQ(once.out, "focus: " + number +
                            "\ncode: 0 (every chord was pressed and released "
                            "in the field)\nsent: 2/2\n");
    EXPECT_EQ(keys(), (std::vector<std::string>{"BackSpace", "BackSpace up",
                                                "Control+a", "Control+a up"}));
    // Two chords without --delay go out in a single call, which leaves one line in the log.
    EXPECT_EQ(keyLines(), 1);

    const auto paced = run({"key", "--json", "--delay", "10", "Tab", "Return"});
    EXPECT_EQ(paced.status, 0) << paced;
    EXPECT_EQ(paced.out, "{\"focus\":" + number +
                             ",\"code\":0,\"meaning\":\"every chord was "
                             "pressed and released in the field\",\"sent\":2,"
                             "\"chords\":2}\n");
    EXPECT_EQ(keys(), (std::vector<std::string>{"Tab", "Tab up", "Return",
                                                "Return up"}));
    // With --delay each chord is a call of its own: two more lines on top of the first one make 3.
    EXPECT_EQ(keyLines(), 3);
}

TEST_F(VestrelctlKeyTest, RefusalsAndBadNames) {
    const auto stale =
        run({"key", "--focus", std::to_string(std::stoi(number) + 1), "Tab"});
    EXPECT_EQ(stale.status, 1) << stale;
    EXPECT_EQ(stale.err, "vestrelctl: keys refused: the focus number is not "
                         "the current one (code 2)\n");
    EXPECT_EQ(valueOf(stale.out, "sent"), "0/1");

    // The bad name comes second, yet the good chord in front of it must not be pressed either: one
    // call is carried out whole or not at all.
    const auto bad = run({"key", "Tab", "Retrun"});
    EXPECT_EQ(bad.status, 2) << bad;
    EXPECT_EQ(bad.err, "vestrelctl: the addon refused the arguments of Key: "
                       "нет такой клавиши: «Retrun»\n");
    EXPECT_TRUE(keys().empty());

    const auto none = run({"key", " "});
    EXPECT_EQ(none.status, 2) << none;
    EXPECT_EQ(none.err, "vestrelctl: the addon refused the arguments of Key: "
                        "пустой список клавиш\n");

    // One call a chord: what went before the refusal has gone.
    const auto paced = run({"key", "--delay", "10", "Tab Retrun", "Tab"});
    EXPECT_EQ(paced.status, 2) << paced;
    EXPECT_EQ(keys(), (std::vector<std::string>{"Tab", "Tab up"}));
}

// A field of an application that takes forwarded keys late and one at a
// time, as a busy one does, while it applies a commit as it comes: each
// press is taken `takeMs` after it came or after the press before was
// taken. As Firefox does, the field reports its cursor as it takes a key,
// where it stood before the key and only when it moved since the last
// report, so several keys in a row may show as one; a BackSpace then
// deletes, and a Tab moves the focus to `next` `focusMs` later.
class LateKeysField : public EditorField {
public:
    LateKeysField(fcitx::Instance &instance, int takeMs, int focusMs)
        : EditorField(instance.inputContextManager(), "xed", "x11::0"),
          loop_(instance.eventLoop()), takeMs_(takeMs), focusMs_(focusMs) {}

    // Not owned. While it is null, a Tab moves no focus.
    LateKeysField *next = nullptr;

protected:
    // The press goes to the base class at once, and only its effect on the text and the focus is
    // put off. Releases cause no effect of their own.
    void forwardKeyImpl(const fcitx::ForwardKeyEvent &key) override {
        EditorField::forwardKeyImpl(key);
        if (!key.isRelease()) {
            const auto now = fcitx::now(CLOCK_MONOTONIC);
            // Times are in microseconds. With takeMs 70, presses at 0 and 10 ms are taken at 70
            // and 140 ms: the second waits for the first, so its timer is set to 130 ms from its
            // arrival. The symbol is copied into the closure, because the event is gone by then.
            taken_ = std::max(taken_, now) + takeMs_ * 1000;
            later(taken_ - now,
                  [this, sym = key.rawKey().sym()] { take(sym); });
        }
    }

private:
    // The event sources are kept in events_, since destroying one cancels its timer. They go with
    // the field, so no callback can reach a field that no longer exists.
    void later(uint64_t us, std::function<void()> then) {
        events_.push_back(loop_.addTimeEvent(
            CLOCK_MONOTONIC, fcitx::now(CLOCK_MONOTONIC) + us, 1000,
            [then](fcitx::EventSourceTime *, uint64_t) {
                then();
                return true;
            }));
    }
    void take(fcitx::KeySym sym) {
        // Runs before the key takes effect, so the position is the one before the key. For two
        // BackSpaces after "hello wold" the reports are 10 and 9, though the cursor ends at 8. A
        // Tab leaves the cursor where it is and so causes no report after itself.
        if (static_cast<int>(cursor()) != reported_) {
            reported_ = static_cast<int>(cursor());
            setCursorRect(fcitx::Rect(reported_ * 8, 0, 1, 16));
        }
        if (sym == FcitxKey_BackSpace && cursor() > 0) {
            // The cursor counts code points, so the text is decoded first and a letter of several
            // bytes is deleted whole. With the cursor at 10, index 9 is erased and the cursor is
            // put at 9.
            auto points = decodeUtf8(buffer());
            const unsigned at = cursor() - 1;
            points.erase(at, 1);
            setBuffer(encodeUtf8(points, 0, points.size()), at, at);
        } else if (sym == FcitxKey_Tab && next) {
            // The focus moves focusMs after the Tab was taken. With 70 and 100 ms that is at least
            // 170 ms after the press.
            later(focusMs_ * 1000, [this] {
                focusOut();
                next->focusIn();
            });
        }
    }

    fcitx::EventLoop &loop_;
    const int takeMs_;
    const int focusMs_;
    // When the latest press is or was taken, on CLOCK_MONOTONIC in microseconds. At 0 the first
    // press counts from its own arrival.
    uint64_t taken_ = 0;
    // The cursor position last reported. It starts at -1, which no cursor has, so the first key
    // taken causes a report.
    int reported_ = -1;
    std::vector<std::unique_ptr<fcitx::EventSourceTime>> events_;
};

class VestrelctlLateKeysTest : public VestrelctlTest {
protected:
    VestrelctlLateKeysTest() {
        // The fields are created and focused on the loop, as their timers and events belong to it.
        // Only the first has a `next`, so a Tab in the second goes nowhere.
        host->onLoop([this] {
            first = new LateKeysField(host->instance(), 70, 100);
            second = new LateKeysField(host->instance(), 70, 100);
            first->next = second;
            first->focusIn();
        });
    }
    // A typer's runs, each an argument list and its standard input.
    using Runs = std::vector<std::pair<std::vector<std::string>, std::string>>;
    // Both fields' texts after the runs, one after the other.
    std::string typer(const Runs &runs) {
        // The buffers are read as soon as the last run ends, with no wait for keys still to be
        // taken. Each list of runs in these tests therefore ends with text, which has to come
        // after the keys before it.
        for (const auto &[args, input] : runs) {
            const auto result = run(args, input);
            EXPECT_EQ(result.status, 0) << result;
        }
        return buffer(first) + "|" + buffer(second);
    }

    LateKeysField *first = nullptr;
    LateKeysField *second = nullptr;
};

// Text after keys waits until the field has taken them, on one command
// line and from one run to the next.
TEST_F(VestrelctlLateKeysTest, TextGoesAfterTheKeysTheFieldTakesLate) {
    // "hello wold" less two characters is "hello wo", and "rld" completes it. Had the text not
    // waited for the keys, the two BackSpaces would have cut "hello woldrld" down to "hello
    // woldr". The "--args 1" limits type to one argument, so that the words after it are read as
    // the next command.
    const struct {
        const char *name;
        Runs runs;
        std::string fields;
    } cases[] = {
        {"revising on one command line",
         {{{"xdotool", "type", "--args", "1", "hello wold", "key", "BackSpace",
            "BackSpace", "type", "rld"},
           ""}},
         "hello world|"},
        {"revising run by run",
         {{{"xdotool", "type", "hello wold"}, ""},
          {{"xdotool", "key", "BackSpace", "BackSpace"}, ""},
          {{"xdotool", "type", "rld"}, ""}},
         "hello world|"},
        {"wtype's keys",
         {{{"wtype", "abcd", "-k", "backSpace", "e"}, ""}},
         "abce|"},
        {"a dotool session",
         {{{"dotool"}, "type hello wold\nkey backspace backspace\ntype rld\n"}},
         "hello world|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the first field, so its text is cleared and its focus set again before
        // each one.
        host->onLoop([this] {
            first->setBuffer("");
            first->focusIn();
        });
        EXPECT_EQ(typer(c.runs), c.fields);
    }
}

// A Tab's text waits for the focus it moves, though the field reports its
// cursor as soon as it takes the key.
TEST_F(VestrelctlLateKeysTest, TextAfterATabGoesToTheFieldItMovedTo) {
    // Text sent before the focus has moved would end in the first field and give "userpass|".
    EXPECT_EQ(typer({{{"xdotool", "type", "--args", "1", "user", "key", "Tab",
                       "type", "pass"},
                      ""}}),
              "user|pass");
    // The Tab left the focus on the second field. Focus and texts are put back so that the same
    // steps can be repeated as separate runs.
    host->onLoop([this] {
        second->focusOut();
        first->setBuffer("");
        second->setBuffer("");
        first->focusIn();
    });
    EXPECT_EQ(typer({{{"xdotool", "type", "user"}, ""},
                     {{"xdotool", "key", "Tab"}, ""},
                     {{"xdotool", "type", "pass"}, ""}}),
              "user|pass");
}

// A picker activates the window it noted and types at once: the text
// waits for that window's field to gain focus, which a busy application
// gives it late.
TEST_F(VestrelctlLateKeysTest, TextAfterAWindowCommandWaitsForItsField) {
    // A stand-in for the real xdotool, found on PATH before any other.
    char dir[] = "/tmp/vestrelctl-xdotool-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string xdotool = std::string(dir) + "/xdotool";
    {
        // The inner block closes the file before it is run. Until then the text may not be written
        // out, and Linux refuses to execute a file that is open for writing.
        std::ofstream script(xdotool);
        script << "#!/bin/sh\nexit 0\n";
    }
    chmod(xdotool.c_str(), 0755);
    std::unique_ptr<fcitx::EventSourceTime> focusLater;
    // No field has focus when vestrelctl starts, and the first one gains it after 400 ms. A text
    // sent without waiting would find no field.
    host->onLoop([&] {
        first->focusOut();
        focusLater = host->instance().eventLoop().addTimeEvent(
            CLOCK_MONOTONIC, fcitx::now(CLOCK_MONOTONIC) + 400000, 1000,
            [this](fcitx::EventSourceTime *, uint64_t) {
                first->focusIn();
                return true;
            });
    });
    // The PATH given here takes the place of the inherited one. It starts with the new directory,
    // and the old path after it keeps the other programs within reach.
    const auto result =
        Ctl({"xdotool", "windowactivate", "--sync", "42", "type", "abc"},
            bus.address(), "", Stdout::read,
            {"PATH=" + std::string(dir) + ":" + std::getenv("PATH")})
            .finish();
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(buffer(first), "abc");
    // The timer is released on the loop it belongs to, before the local variable goes out of
    // scope.
    host->onLoop([&] { focusLater.reset(); });
    // The file goes first, because rmdir removes only an empty directory.
    unlink(xdotool.c_str());
    rmdir(dir);
}

TEST(VestrelctlUsageTest, Help) {
    // The address leads to no bus, so help has to be printed without connecting. The case with
    // "--hold bad" shows that --help wins over a faulty option after it.
    const struct {
        std::vector<std::string> args;
        std::string firstLine;
    } cases[] = {
        {{"--help"}, "Usage: vestrelctl COMMAND [OPTIONS] [ARGUMENTS]"},
        {{"help"}, "Usage: vestrelctl COMMAND [OPTIONS] [ARGUMENTS]"},
        {{"help", "help"}, "Usage: vestrelctl COMMAND [OPTIONS] [ARGUMENTS]"},
        {{"help", "commit"},
         "Usage: vestrelctl commit [--focus N] [--chunk N [--pause MS]] "
         "[--json] [TEXT|-]"},
        {{"commit", "--help"},
         "Usage: vestrelctl commit [--focus N] [--chunk N [--pause MS]] "
         "[--json] [TEXT|-]"},
        {{"undo", "-h"},
         "Usage: vestrelctl undo [--focus N] [--json] INSERTED REPLACEMENT"},
        {{"cue", "--help", "--hold", "bad"},
         "Usage: vestrelctl cue [--hold MS] [--json] UP [PRE [DOWN]]"},
        {{"help", "watch"},
         "Usage: vestrelctl watch [--count N] [--seconds S] [--json]"},
        {{"help", "undo-check"},
         "Usage: vestrelctl undo-check [--focus N] [--json]"},
        {{"help", "context"}, "Usage: vestrelctl context [--json]"},
        {{"help", "around"}, "Usage: vestrelctl around [--json]"},
        {{"help", "cue-off"}, "Usage: vestrelctl cue-off [--json]"},
        {{"key", "--help"},
         "Usage: vestrelctl key [--focus N] [--delay MS] [--json] CHORD..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.firstLine);
        const auto result = Ctl(c.args, "unix:path=/nonexistent").finish();
        EXPECT_EQ(result.status, 0) << result;
        EXPECT_EQ(result.err, "");
        ASSERT_FALSE(result.out.empty());
        EXPECT_EQ(lines(result.out).front(), c.firstLine);
        EXPECT_NE(result.out.find("\nExit statuses:\n"), std::string::npos);
        EXPECT_NE(result.out.find("  3    access denied, or vestrel.Vestrel "
                                  "held by another program\n"),
                  std::string::npos);
    }
    const auto cue = Ctl({"help", "cue"}, "unix:path=/nonexistent").finish();
    EXPECT_NE(cue.out.find("--hold MS   how long to hold the name after "
                           "showing the cue, in\n              milliseconds "
                           "(default 3000"),
              std::string::npos)
        << cue.out;
}

TEST(VestrelctlBusTest, BusFailuresGiveStatusFour) {
    {
        SCOPED_TRACE("no bus");
        const auto result = Ctl({"context"}, "unix:path=/nonexistent").finish();
        EXPECT_EQ(result.status, 4) << result;
        EXPECT_EQ(result.err, "vestrelctl: cannot connect to the session bus "
                              "(DBUS_SESSION_BUS_ADDRESS): No such file or "
                              "directory\n");
    }
    // Shared by the two blocks below. At first nobody owns the name of the daemon on it; then a
    // peer takes the name.
    PrivateBus bus;
    {
        SCOPED_TRACE("no fcitx5");
        const auto result = Ctl({"context"}, bus.address()).finish();
        EXPECT_EQ(result.status, 4) << result;
        EXPECT_EQ(result.err, "vestrelctl: fcitx5 is not running on this "
                              "session bus: nobody owns org.fcitx.Fcitx5\n");
    }
    {
        SCOPED_TRACE("fcitx5 without the addon");
        // A peer that owns the daemon's name and serves no object: sd-bus
        // answers the call with UnknownObject while the peer is processed.
        BusPeer daemon(bus.address());
        ASSERT_TRUE(daemon.requestName("org.fcitx.Fcitx5"));
        Ctl ctl({"cue-off"}, bus.address());
        // finish alone would not do here, as it never serves the peer. The call of vestrelctl is
        // answered while drainSignals runs, so this loop serves the peer and watches the process
        // in turn; finish then only collects the result.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (ctl.running() && std::chrono::steady_clock::now() < deadline) {
            daemon.drainSignals();
            std::this_thread::sleep_for(5ms);
        }
        const auto result = ctl.finish();
        EXPECT_EQ(result.status, 4) << result;
        // Only the start of the message is compared. What follows the opening bracket is left
        // open.
        EXPECT_EQ(result.err.rfind("vestrelctl: fcitx5 runs without the "
                                   "vestrel addon: it has no "
                                   "vestrel.Input1.CueOff at /vestrel/Input (",
                                   0),
                  0u)
            << result;
    }
}

} // namespace
} // namespace vestrel::testing
