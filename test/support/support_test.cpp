// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Proves PrivateBus and BusPeer against a real dbus-daemon of each test's
// own.
#include "buspeer.h"
#include "privatebus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vestrel::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Checks the private bus and the test peers by running them against real daemons and watching
// processes, descriptors, replies and signals from outside. The tests share a fixture that fails
// when a child process is left over. Peers are declared after their bus, so they are destroyed
// before the daemon is stopped. To show that a signal was not delivered, the signal tests send a
// later one and wait for it: messages from one sender keep their order, so whatever is not queued
// by then is not coming.
constexpr auto signalWait = 5s;
const std::string driver = "org.freedesktop.DBus";
const std::string driverPath = "/org/freedesktop/DBus";
const std::string testInterface = "vestrel.Test1";
const std::string testPath = "/vestrel/Test";

// waitpid gives 0 for a child still running, a PID for one that has ended, and ECHILD only when
// there is no child at all. The first two both count as a child here, and an ended one is reaped
// by the call.
bool hasChildProcess() {
    int status = 0;
    return !(waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}

// Every test ends with no process of its own left, daemon or otherwise.
class Support : public ::testing::Test {
protected:
    // Runs after the test body has returned, so the PrivateBus objects local to it are already
    // destroyed.
    void TearDown() override { EXPECT_FALSE(hasChildProcess()); }
};

// Keeps the order of arrival. Filtering by sender leaves out the bus driver's own signals, such as
// NameAcquired, which land in the same queue.
std::vector<std::string> membersFrom(const std::vector<Signal> &signals,
                                     const std::string &sender) {
    std::vector<std::string> members;
    for (const auto &signal : signals) {
        if (signal.sender == sender) {
            members.push_back(signal.member);
        }
    }
    return members;
}

// The error_code overload returns an empty path on failure, so a link that vanishes while being
// listed gives "" and no exception.
std::string readLink(const fs::path &link) {
    std::error_code error;
    return fs::read_symlink(link, error).string();
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::string &value) : name_(name) {
        // Copied before setenv, which may invalidate the pointer getenv returned. An empty
        // optional means the variable was unset, which differs from set but empty.
        if (const char *old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char *name_;
    std::optional<std::string> old_;
};

using PrivateBusTest = Support;

TEST_F(PrivateBusTest, RunsDaemonOnItsOwnSocketAndEndsItByPid) {
    // Descriptors the daemon must not inherit, below and above the ones
    // PrivateBus opens for itself.
    char marker[] = "/tmp/vestrel-fd-marker-XXXXXX";
    // Also fills in the X's, so marker becomes the real path that the descriptor links are
    // compared with below.
    int markerFd = mkstemp(marker);
    ASSERT_GE(markerFd, 0);
    // With close-on-exec cleared, exec alone would hand this descriptor to the daemon, so only the
    // explicit closing in the child can keep it out.
    ASSERT_EQ(fcntl(markerFd, F_SETFD, 0), 0);
    // F_DUPFD takes the lowest free number from 200 up and leaves close-on-exec off in the copy.
    int highMarkerFd = fcntl(markerFd, F_DUPFD, 200);
    ASSERT_GE(highMarkerFd, 200);

    pid_t pid = -1;
    std::string directory;
    {
        PrivateBus bus;
        pid = bus.pid();
        directory = bus.directory();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(fs::path(readLink("/proc/" + std::to_string(pid) + "/exe"))
                      .filename(),
                  "dbus-daemon");
        EXPECT_TRUE(fs::exists(directory + "/bus.conf"));
        // rfind with position 0 can match only at the start, so this is a prefix test. The config
        // names just the directory; the daemon chose the socket's name in it.
        EXPECT_EQ(bus.address().rfind("unix:path=" + directory + "/", 0), 0u)
            << bus.address();
        EXPECT_EQ(bus.address().find('\n'), std::string::npos);

        std::vector<std::string> inherited;
        for (const auto &entry :
             fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
            inherited.push_back(readLink(entry.path()));
        }
        // Without this, an empty listing would let the count of 0 below pass without proving
        // anything.
        EXPECT_FALSE(inherited.empty());
        // Both marker descriptors link to the same path, so one count covers the low and the high
        // one.
        EXPECT_EQ(std::count(inherited.begin(), inherited.end(), marker), 0);

        BusPeer peer(bus.address());
        EXPECT_FALSE(peer.uniqueName().empty());
    }
    close(markerFd);
    close(highMarkerFd);
    unlink(marker);

    // Reaped, not merely signalled, and its directory is gone.
    int status = 0;
    pid_t reaped = waitpid(pid, &status, WNOHANG);
    // Saved at once, since the expectations that follow may change errno.
    int error = errno;
    EXPECT_EQ(reaped, -1);
    EXPECT_EQ(error, ECHILD);
    EXPECT_FALSE(fs::exists(directory));
}

TEST_F(PrivateBusTest, UsesTmpdirAndCleansUpWhenDaemonRejectsConfig) {
    char scratch[] = "/tmp/vestrel-tmpdir-XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    {
        ScopedEnv tmpdir("TMPDIR", scratch);
        {
            // The directory is made while TMPDIR points at scratch, so its parent must be scratch
            // itself.
            PrivateBus bus;
            EXPECT_EQ(fs::path(bus.directory()).parent_path(), scratch);
        }
        try {
            // The unclosed tag makes the whole config malformed XML. The daemon ends without
            // printing an address, start() sees end of file and throws, and the constructor
            // removes the directory it had made.
            PrivateBus broken("<deny");
            ADD_FAILURE() << "a daemon started on a malformed config";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("dbus-daemon"),
                      std::string::npos)
                << e.what();
        }
    }
    // Covers both ways out: the bus that ran and the one that failed to start.
    EXPECT_TRUE(fs::is_empty(scratch));
    fs::remove_all(scratch);
}

TEST_F(PrivateBusTest, DaemonEndsWhenCreatingThreadDies) {
    // Stands in for a crashed test: the object is never destroyed.
    std::unique_ptr<PrivateBus> orphan;
    // The death signal is tied to the thread that forked, not to the process. Once join returns
    // that thread is gone, while the object lives on here with its PID.
    std::thread([&orphan] { orphan = std::make_unique<PrivateBus>(); }).join();
    ASSERT_TRUE(orphan);

    // WNOWAIT leaves the zombie for the destructor to reap, so no PID is
    // freed for reuse while the object still holds it.
    siginfo_t info{};
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // With WNOHANG, waitid succeeds and leaves si_pid at 0 while the child is still running, so 0
    // means "not yet".
    while (info.si_pid == 0 && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(
            waitid(P_PID, orphan->pid(), &info, WEXITED | WNOHANG | WNOWAIT),
            0);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(info.si_pid, orphan->pid()) << "daemon outlived its thread";
    // stop() signals the zombie, which has no effect, and its first waitpid reaps it. That must
    // happen before TearDown looks for children.
    orphan.reset();
}

using BusPeerTest = Support;

TEST_F(BusPeerTest, ConnectsUnderItsOwnUniqueName) {
    PrivateBus bus;
    BusPeer a(bus.address());
    BusPeer b(bus.address());
    // The bus gives each connection a unique name that starts with a colon, which well-known names
    // cannot do.
    EXPECT_EQ(a.uniqueName().front(), ':');
    EXPECT_NE(a.uniqueName(), b.uniqueName());

    auto owner = b.call(driver, driverPath, driver, "GetNameOwner",
                        Args{}.s(a.uniqueName()));
    ASSERT_TRUE(owner.ok()) << owner.errorMessage();
    EXPECT_EQ(owner.s(0), a.uniqueName());

    auto pid = b.call(driver, driverPath, driver, "GetConnectionUnixProcessID",
                      Args{}.s(a.uniqueName()));
    ASSERT_TRUE(pid.ok()) << pid.errorMessage();
    // Both peers live in the test process, so the daemon must report the test's own PID for
    // either.
    EXPECT_EQ(pid.u(0), uint32_t(getpid()));

    // First a well-formed address with no socket behind it, then text that is no address. Both
    // must throw from the constructor.
    EXPECT_THROW(BusPeer("unix:path=" + bus.directory() + "/no-socket"),
                 std::runtime_error);
    EXPECT_THROW(BusPeer("not an address"), std::runtime_error);
}

TEST_F(BusPeerTest, NameGoesToFirstOwnerOnlyUntilReleased) {
    PrivateBus bus;
    BusPeer a(bus.address());
    BusPeer b(bus.address());
    const std::string name = "vestrel.Test.Owned";
    // Gives the owner's unique name or the error name, so one string comparison covers both the
    // owned and the unowned case.
    auto owner = [&] {
        auto r =
            b.call(driver, driverPath, driver, "GetNameOwner", Args{}.s(name));
        return r.ok() ? r.s(0) : r.errorName();
    };

    EXPECT_TRUE(a.requestName(name));
    EXPECT_FALSE(b.requestName(name));
    EXPECT_TRUE(a.requestName(name)); // already the owner
    EXPECT_EQ(owner(), a.uniqueName());

    a.releaseName(name);
    // Also shows that b's refused request did not leave it queued for the name. Had it been
    // queued, the release would have made b the owner.
    EXPECT_EQ(owner(), "org.freedesktop.DBus.Error.NameHasNoOwner");
    EXPECT_TRUE(b.requestName(name));
    EXPECT_EQ(owner(), b.uniqueName());
    EXPECT_FALSE(a.requestName(name));

    // A name with spaces is invalid on the bus, and the refusal comes back as false, not as an
    // exception.
    EXPECT_FALSE(a.requestName("not a bus name"));
}

TEST_F(BusPeerTest, DriverRepliesAreDecoded) {
    PrivateBus bus;
    BusPeer a(bus.address());
    BusPeer b(bus.address());

    auto names = a.call(driver, driverPath, driver, "ListNames");
    ASSERT_TRUE(names.ok()) << names.errorMessage();
    EXPECT_EQ(names.signature(), "as");
    // The whole array is one top-level value, however many names it holds, so size() is 1 and
    // as(0) returns the list.
    ASSERT_EQ(names.size(), 1u);
    for (const auto &name : {driver, a.uniqueName(), b.uniqueName()}) {
        EXPECT_EQ(std::count(names.as(0).begin(), names.as(0).end(), name), 1)
            << name;
    }

    auto has = a.call(driver, driverPath, driver, "NameHasOwner",
                      Args{}.s(b.uniqueName()));
    auto hasNot = a.call(driver, driverPath, driver, "NameHasOwner",
                         Args{}.s("vestrel.Test.Nobody"));
    // Checked before reading, because an error reply has no value 0 and b(0) would throw.
    ASSERT_TRUE(has.ok() && hasNot.ok());
    EXPECT_EQ(has.signature(), "b");
    EXPECT_TRUE(has.b(0));
    EXPECT_FALSE(hasNot.b(0));

    // An a{sv} is kept as a placeholder, and the readers refuse it.
    auto credentials =
        a.call(driver, driverPath, driver, "GetConnectionCredentials",
               Args{}.s(a.uniqueName()));
    ASSERT_TRUE(credentials.ok()) << credentials.errorMessage();
    EXPECT_EQ(credentials.signature(), "a{sv}");
    ASSERT_EQ(credentials.size(), 1u);
    const auto *placeholder =
        std::get_if<Unsupported>(&credentials.values()[0]);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->signature, "a{sv}");
    // std::out_of_range derives from std::logic_error, so a missing value would satisfy this line
    // too. The size check above rules that out and leaves the type mismatch as the cause.
    EXPECT_THROW(credentials.as(0), std::logic_error);
    EXPECT_THROW(names.s(0), std::logic_error);
    // The array is value 0 and the only one, so index 1 fails the range check before any type is
    // compared.
    EXPECT_THROW(names.as(1), std::out_of_range);
}

TEST_F(BusPeerTest, WrongArgumentsComeBackAsErrorReplies) {
    PrivateBus bus;
    BusPeer peer(bus.address());
    const std::string invalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

    // GetNameOwner takes one string. These lists have the signatures "i", "", "ss" and "as": a
    // wrong type, too few, too many, and a string wrapped in an array. The chained calls return
    // references to temporaries, but the braced list copies each Args, so they stay valid through
    // the loop.
    for (const Args &args : {Args{}.i(7), Args{}, Args{}.s(driver).s(driver),
                             Args{}.as({driver})}) {
        auto r = peer.call(driver, driverPath, driver, "GetNameOwner", args);
        EXPECT_FALSE(r.ok()) << args.signature();
        EXPECT_EQ(r.errorName(), invalidArgs) << args.signature();
        EXPECT_NE(r.errorMessage(), "");
        // An error reply carries no readable values; its text is available through errorMessage().
        EXPECT_EQ(r.size(), 0u);
    }

    auto unknown = peer.call(driver, driverPath, driver, "NoSuchMethod");
    EXPECT_EQ(unknown.errorName(), "org.freedesktop.DBus.Error.UnknownMethod");

    // sd-bus refuses to build this one; it is still an error reply.
    auto malformed = peer.call(driver, driverPath, driver, "not a member");
    EXPECT_FALSE(malformed.ok());
    EXPECT_NE(malformed.errorName(), "");
}

TEST_F(BusPeerTest, CallsThatNobodyAnswersComeBackAsErrors) {
    PrivateBus bus;
    BusPeer caller(bus.address());
    // Written by the serving thread and read only after join(), which orders the two accesses, so
    // no lock is needed.
    std::optional<Signal> stop;
    std::string calleeName;
    {
        // sd-bus answers calls to objects a peer does not export, but only
        // while that peer processes its connection.
        BusPeer callee(bus.address());
        calleeName = callee.uniqueName();
        // Waiting for a signal keeps callee's connection processed, and that is what answers the
        // two calls below. The thread ends when "Stop" arrives, or after 10 s.
        std::thread serving([&] { stop = callee.waitSignal("Stop", 10s); });
        auto noObject =
            caller.call(calleeName, "/vestrel/Nothing", "vestrel.Nothing1",
                        "Hello", Args{}.s("anyone?"));
        auto ping = caller.call(calleeName, "/vestrel/Nothing",
                                "org.freedesktop.DBus.Peer", "Ping");
        // Sent to callee by name because it has subscribed to nothing, so a broadcast would not
        // reach it.
        caller.emitSignal(testPath, testInterface, "Stop", {}, calleeName);
        // Must come before the checks and the end of the block. An ASSERT that returned early
        // would destroy a joinable std::thread, which terminates the program, and callee must
        // outlive its use in the thread.
        serving.join();

        EXPECT_EQ(noObject.errorName(),
                  "org.freedesktop.DBus.Error.UnknownObject");
        EXPECT_TRUE(ping.ok()) << ping.errorName();
        EXPECT_EQ(ping.signature(), "");
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->sender, caller.uniqueName());
    }

    // No service files: an unowned name is not started, just unknown.
    auto absent = caller.call("org.fcitx.Fcitx5", "/controller",
                              "org.fcitx.Fcitx.Controller1", "Version");
    EXPECT_EQ(absent.errorName(), "org.freedesktop.DBus.Error.ServiceUnknown");

    // A peer that never processes: the timeout ends the call.
    BusPeer deaf(bus.address());
    auto late = caller.call(deaf.uniqueName(), "/vestrel/Nothing",
                            "vestrel.Nothing1", "Hello", {}, 100ms);
    // The bus does deliver the call, since deaf is connected, so nobody reports a failure and only
    // the 100 ms limit ends the wait.
    EXPECT_FALSE(late.ok());
    EXPECT_EQ(late.errorName(), "org.freedesktop.DBus.Error.Timeout");
}

TEST_F(BusPeerTest, SignalsArriveInOrderBroadcastAndUnicast) {
    PrivateBus bus;
    BusPeer emitter(bus.address());
    BusPeer receiver(bus.address());
    BusPeer stranger(bus.address());
    const std::string rule = "type='signal',interface='" + testInterface + "'";
    // Both receivers subscribe before anything is sent. A broadcast sent earlier would be lost to
    // them, as the bus does not keep signals for later subscribers.
    receiver.subscribe(rule);
    stranger.subscribe(rule);

    // The values would expose a wrong width or a cut: -42 needs a sign, 4000000000 is above the
    // int32_t maximum of 2147483647, 1 << 40 does not fit in 32 bits, the string has a non-ASCII
    // letter, and the array has an empty element in the middle.
    emitter.emitSignal(testPath, testInterface, "First",
                       Args{}
                           .i(-42)
                           .u(4000000000u)
                           .t(uint64_t(1) << 40)
                           .b(true)
                           .s("héllo")
                           .as({"a", "", "c"}));
    // Its interface does not match the rule, so it must not show up in either receiver's queue.
    emitter.emitSignal(testPath, "vestrel.Other1", "Unwanted");
    emitter.emitSignal(testPath, testInterface, "Second", Args{}.b(false));
    emitter.emitSignal(testPath, testInterface, "Private", Args{}.s("only you"),
                       receiver.uniqueName());
    emitter.emitSignal(testPath, testInterface, "Third");

    // The last signal sent is awaited first. When it is here the earlier ones are queued, and
    // waitSignal keeps them for the calls below.
    auto third = receiver.waitSignal("Third", signalWait);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->sender, emitter.uniqueName());
    EXPECT_EQ(third->path, testPath);
    EXPECT_EQ(third->interface, testInterface);
    EXPECT_EQ(third->destination, "");
    EXPECT_EQ(third->size(), 0u);

    // Already queued, so no wait is needed.
    auto second = receiver.waitSignal("Second", 0ms);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->b(0));

    // "Third" and "Second" were taken out by the waits, so what remains is "First" and "Private",
    // in the order sent.
    auto rest = receiver.drainSignals();
    // An ASSERT, because the find_if results below are dereferenced without a check against end().
    ASSERT_EQ(membersFrom(rest, emitter.uniqueName()),
              (std::vector<std::string>{"First", "Private"}));
    auto first = std::find_if(rest.begin(), rest.end(), [](const Signal &s) {
        return s.member == "First";
    });
    // Seven characters but six values: "as" is a single value, so the array is read at index 5.
    EXPECT_EQ(first->signature(), "iutbsas");
    EXPECT_EQ(first->i(0), -42);
    EXPECT_EQ(first->u(1), 4000000000u);
    EXPECT_EQ(first->t(2), uint64_t(1) << 40);
    EXPECT_TRUE(first->b(3));
    EXPECT_EQ(first->s(4), "héllo");
    EXPECT_EQ(first->as(5), (std::vector<std::string>{"a", "", "c"}));
    auto unicast = std::find_if(rest.begin(), rest.end(), [](const Signal &s) {
        return s.member == "Private";
    });
    EXPECT_EQ(unicast->destination, receiver.uniqueName());
    EXPECT_EQ(unicast->s(0), "only you");
    EXPECT_TRUE(receiver.drainSignals().empty());

    // The same broadcasts reach the stranger, the unicast does not.
    ASSERT_TRUE(stranger.waitSignal("Third", signalWait));
    EXPECT_EQ(membersFrom(stranger.drainSignals(), emitter.uniqueName()),
              (std::vector<std::string>{"First", "Second"}));
    EXPECT_FALSE(stranger.waitSignal("Private", 0ms));
}

TEST_F(BusPeerTest, UnicastSignalNeedsNoSubscription) {
    PrivateBus bus;
    BusPeer emitter(bus.address());
    BusPeer receiver(bus.address());
    emitter.emitSignal(testPath, testInterface, "Broadcast");
    emitter.emitSignal(testPath, testInterface, "Direct", Args{}.i(1),
                       receiver.uniqueName());

    // "Broadcast" was sent first, so had the bus routed it to this receiver it would be queued by
    // now. The empty drain below shows that it was not.
    auto direct = receiver.waitSignal("Direct", signalWait);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->i(0), 1);
    EXPECT_EQ(membersFrom(receiver.drainSignals(), emitter.uniqueName()),
              std::vector<std::string>{});
    // The first wait took "Direct" off the queue, so a second one must run out its 50 ms.
    EXPECT_FALSE(receiver.waitSignal("Direct", 50ms));
}

// What a watcher of NameOwnerChanged receives while another peer takes a
// name. The marker is sent after the name is taken, and the bus routes the
// driver's signal before it reads the marker, so anything delivered is
// queued before the marker.
struct NameChangeSeen {
    std::vector<Signal> watcher; // everything queued up to the marker
    // Includes the driver's NameAcquired signals, first for the peer's unique name and then for
    // the name it requested.
    std::vector<Signal> owner;
    std::string ownerName;
    std::string ownerReported; // GetNameOwner as the watcher asked it
};

// Collects plain copies, so the result stays usable after the bus and both peers are destroyed on
// return. The policy text is the only thing that differs between callers.
NameChangeSeen watchNameChange(const std::string &extraPolicy) {
    PrivateBus bus(extraPolicy);
    BusPeer watcher(bus.address());
    BusPeer owner(bus.address());
    const std::string name = "vestrel.Test.Probe";
    // The arg0 filter limits this to the one probe name. Without it, ownership changes of other
    // names, such as peers connecting, could match as well.
    watcher.subscribe("type='signal',sender='org.freedesktop.DBus',member='"
                      "NameOwnerChanged',arg0='" +
                      name + "'");
    // Needed for the marker and for the peer's own signal named NameOwnerChanged, since the first
    // rule admits only the driver as sender.
    watcher.subscribe("type='signal',interface='" + testInterface + "'");

    NameChangeSeen seen;
    seen.ownerName = owner.uniqueName();
    EXPECT_TRUE(owner.requestName(name));
    // A peer may send a signal of the same name; the deny is about the
    // driver only.
    owner.emitSignal(testPath, testInterface, "NameOwnerChanged",
                     Args{}.s(name).s("").s(owner.uniqueName()));
    owner.emitSignal(testPath, testInterface, "Marker");
    auto marker = watcher.waitSignal("Marker", signalWait);
    // EXPECT and not ASSERT, because a failed ASSERT returns without a value and so cannot be used
    // in a function that returns one.
    EXPECT_TRUE(marker);
    // The wait has already removed the marker, so this holds only what came with it.
    seen.watcher = watcher.drainSignals();
    seen.owner = owner.drainSignals();
    // A method reply from the driver, which shows whether a policy that denies its signal also
    // stops its replies.
    auto reply = watcher.call(driver, driverPath, driver, "GetNameOwner",
                              Args{}.s(name));
    seen.ownerReported = reply.ok() ? reply.s(0) : reply.errorName();
    return seen;
}

// Collects the first argument of the matching signals. For NameOwnerChanged and NameAcquired that
// is the bus name concerned, and s(0) would throw if it were not a string.
std::vector<std::string> fromDriver(const std::vector<Signal> &signals,
                                    const std::string &member) {
    std::vector<std::string> nameArgs;
    for (const auto &signal : signals) {
        if (signal.sender == driver && signal.member == member) {
            nameArgs.push_back(signal.s(0));
        }
    }
    return nameArgs;
}

using NameOwnerChangedTest = Support;

TEST_F(NameOwnerChangedTest, ReachesSubscriberUnderDefaultPolicy) {
    auto seen = watchNameChange("");
    // Exactly one entry is required before going on, so the find_if below is sure to find the
    // signal it dereferences.
    ASSERT_EQ(fromDriver(seen.watcher, "NameOwnerChanged"),
              std::vector<std::string>{"vestrel.Test.Probe"});
    auto change = std::find_if(
        seen.watcher.begin(), seen.watcher.end(), [](const Signal &s) {
            return s.sender == driver && s.member == "NameOwnerChanged";
        });
    EXPECT_EQ(change->signature(), "sss");
    // The arguments are the name, its old owner and its new one. The old owner is empty because
    // nobody held the name before.
    EXPECT_EQ(change->s(1), "");
    EXPECT_EQ(change->s(2), seen.ownerName);
    EXPECT_EQ(change->destination, "");
}

// dbus-daemon 1.14 refuses a rule naming a member without an interface or
// path, so the daemon does not start at all.
TEST_F(NameOwnerChangedTest, MemberOnlyDenyIsRejectedByDaemon) {
    // The throw comes from the constructor: the daemon ends without printing an address, which
    // start() notices as end of file. The fixture then checks that the failed daemon was reaped
    // too.
    EXPECT_THROW(PrivateBus(R"(<deny receive_sender="org.freedesktop.DBus")"
                            R"( receive_member="NameOwnerChanged"/>)"),
                 std::runtime_error);
}

TEST_F(NameOwnerChangedTest, ReceiveDenyDropsItFromTheDriverOnly) {
    // Unlike the rejected rule above, this one also names the interface. The adjacent raw strings
    // join into a single deny element.
    auto seen = watchNameChange(R"(<deny receive_sender="org.freedesktop.DBus")"
                                R"( receive_interface="org.freedesktop.DBus")"
                                R"( receive_member="NameOwnerChanged"/>)");
    // The helper has already waited for the marker, so an empty list means the signal was dropped,
    // not delayed.
    EXPECT_EQ(fromDriver(seen.watcher, "NameOwnerChanged"),
              std::vector<std::string>{});
    // The same member from a peer still arrives.
    EXPECT_EQ(membersFrom(seen.watcher, seen.ownerName),
              (std::vector<std::string>{"NameOwnerChanged"}));
    // Other driver signals and replies are untouched.
    EXPECT_EQ(fromDriver(seen.owner, "NameAcquired"),
              (std::vector<std::string>{seen.ownerName, "vestrel.Test.Probe"}));
    // The watcher, which is denied the signal, can still ask the driver who owns the name and get
    // the right answer.
    EXPECT_EQ(seen.ownerReported, seen.ownerName);
}

} // namespace
} // namespace vestrel::testing
