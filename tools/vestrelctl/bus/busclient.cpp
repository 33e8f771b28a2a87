// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "busclient.h"

#include "busnames.h"
#include "exitstatus.h"
#include "interrupts.h"
#include "processinfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <poll.h>
#include <time.h>

namespace vestrelctl {
namespace {

// Talks to the addon in fcitx5 over the user's session bus: method calls go out and block for
// their reply, while the addon's signals come back through a queue. The constructor connects,
// stores the daemon's unique name in daemon_ and installs the matches, so it throws unless fcitx5
// is already running. onAddonSignal and onDaemonOwnerChanged run when the bus is processed, as
// next() and catchUp() do, and just push to signals_ or set a flag. next() then reports one event
// per call: queued signals first, then an interrupt, then a lost daemon or name as an exception.
constexpr uint64_t callTimeoutUs = 10'000'000;
// Short, so that an interrupt never waits long for a stuck fcitx5.
constexpr uint64_t catchUpTimeoutUs = 1'000'000;
// poll() takes an int; longer waits go round the loop again.
constexpr int64_t longestPollMs = 60'000;

// Owns one reference to a message and drops it on scope exit, also when a throw unwinds. Copying
// is deleted because two owners would unref twice. An unfilled one is fine, since sd-bus ignores a
// null unref. Strings read from a message point into it, so it must outlive them.
struct Message {
    sd_bus_message *get = nullptr;
    Message() = default;
    Message(const Message &) = delete;
    Message &operator=(const Message &) = delete;
    ~Message() { sd_bus_message_unref(get); }
};

// Frees the name and message that a failed call fills in. Anything that should survive a throw has
// to be copied out first, as callFailure does.
struct CallError {
    sd_bus_error get = SD_BUS_ERROR_NULL;
    CallError() = default;
    CallError(const CallError &) = delete;
    CallError &operator=(const CallError &) = delete;
    ~CallError() { sd_bus_error_free(&get); }
};

// Takes both sd-bus's negative results and plain errno: -5 and 5 give the same text.
std::string errnoText(int r) {
    return std::strerror(r < 0 ? -r : r);
}

Failure busFailure(const std::string &what) {
    return Failure(ExitStatus::busFailure, what);
}

bool named(const std::string &name, std::initializer_list<const char *> names) {
    return std::any_of(names.begin(), names.end(),
                       [&name](const char *n) { return name == n; });
}

// Chooses exit status and wording from the D-Bus error name, as r alone is too coarse to tell the
// cases apart. Without an error message the text for r stands in. A missing name becomes "",
// matches no case and ends in the general line, such as "Undo failed: ...".
Failure describeCallFailure(const char *method, const sd_bus_error &error,
                            int r) {
    const std::string name = error.name ? error.name : "";
    const std::string message = error.message ? error.message : errnoText(r);
    if (name == "org.freedesktop.DBus.Error.AccessDenied") {
        return Failure(ExitStatus::denied, std::string("the addon refused ") +
                                               method + ": " + message);
    }
    if (name == "org.freedesktop.DBus.Error.InvalidArgs") {
        return Failure(ExitStatus::invalidArgs,
                       std::string("the addon refused the arguments of ") +
                           method + ": " + message);
    }
    // Here something did answer under the name, but without the object, interface or method, so
    // this is told apart from a daemon that gave no answer.
    if (named(name, {"org.freedesktop.DBus.Error.UnknownObject",
                     "org.freedesktop.DBus.Error.UnknownInterface",
                     "org.freedesktop.DBus.Error.UnknownMethod"})) {
        return busFailure("fcitx5 runs without the vestrel addon: it has no " +
                          std::string(interfaceName) + "." + method + " at " +
                          objectPath + " (" + message + ")");
    }
    if (named(name, {"org.freedesktop.DBus.Error.ServiceUnknown",
                     "org.freedesktop.DBus.Error.NameHasNoOwner",
                     "org.freedesktop.DBus.Error.NoReply",
                     "org.freedesktop.DBus.Error.Timeout"})) {
        return busFailure(std::string("fcitx5 did not answer ") + method +
                          ": " + message);
    }
    return busFailure(std::string(method) + " failed: " +
                      (name.empty() ? "" : name + ": ") + message);
}

// Keeps the raw error name and message beside the readable text, so that a handler can tell errors
// apart without parsing the wording. They are copied, because the sd_bus_error is freed while the
// exception unwinds.
Failure callFailure(const char *method, const sd_bus_error &error, int r) {
    Failure failure = describeCallFailure(method, error, r);
    failure.errorName = error.name ? error.name : "";
    failure.errorMessage = error.message ? error.message : "";
    return failure;
}

// A call of the addon's method with the arguments `signature` describes.
template <typename... Args>
void callAddon(sd_bus *bus, Message &reply, const char *method,
               const char *signature, Args... args) {
    Message request;
    int r = sd_bus_message_new_method_call(bus, &request.get, fcitxName,
                                           objectPath, interfaceName, method);
    // An empty signature means a call without arguments. Otherwise the arguments go through C
    // varargs unchecked, so their types must fit the signature exactly: int32_t for "i", const
    // char * for "s". That is why callers pass c_str().
    if (r >= 0 && *signature) {
        r = sd_bus_message_append(request.get, signature, args...);
    }
    if (r < 0) {
        throw busFailure(std::string("cannot build the ") + method +
                         " call: " + errnoText(r));
    }
    CallError error;
    // Blocks for up to 10 s. Signals that arrive meanwhile are queued inside sd-bus, and their
    // handlers run when the bus is next processed.
    r = sd_bus_call(bus, request.get, callTimeoutUs, &error.get, &reply.get);
    if (r < 0) {
        throw callFailure(method, error.get, r);
    }
}

void checkRead(int r, const char *method) {
    if (r < 0) {
        throw busFailure(std::string("unexpected reply to ") + method + ": " +
                         errnoText(r));
    }
}

int32_t readCode(Message &reply, const char *method) {
    int32_t code = 0;
    checkRead(sd_bus_message_read(reply.get, "i", &code), method);
    return code;
}

// sd_bus_message_read_strv hands over an allocated, null-terminated array, so each string and then
// the array itself must be freed here. A null array gives an empty vector.
std::vector<std::string> readStrings(Message &reply, const char *method) {
    char **strv = nullptr;
    checkRead(sd_bus_message_read_strv(reply.get, &strv), method);
    std::vector<std::string> strings;
    for (char **s = strv; s && *s; ++s) {
        strings.emplace_back(*s);
        free(*s);
    }
    free(strv);
    return strings;
}

// Uses the clock and unit of sd_bus_get_timeout, so that next() can subtract one from the other.
// For example, 2 s and 500'000 ns give 2'000'500.
uint64_t monotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1'000'000 + uint64_t(now.tv_nsec) / 1000;
}

} // namespace

BusClient::BusClient() {
    sd_bus *bus = nullptr;
    int r = sd_bus_open_user(&bus);
    // Handed over before r is checked, so bus_ owns the connection whichever throw below ends the
    // constructor.
    bus_.reset(bus);
    if (r < 0) {
        throw busFailure("cannot connect to the session bus "
                         "(DBUS_SESSION_BUS_ADDRESS): " +
                         errnoText(r));
    }
    // Covers the calls that pass no timeout of their own, such as the sd_bus_call_method in
    // nameOwner, so it has to come before the lookup below.
    sd_bus_set_method_call_timeout(bus_.get(), callTimeoutUs);
    daemon_ = nameOwner(bus_.get(), fcitxName);
    if (daemon_.empty()) {
        throw busFailure("fcitx5 is not running on this session bus: nobody "
                         "owns org.fcitx.Fcitx5");
    }
    // Only the daemon's own connection may speak for the addon.
    r = sd_bus_match_signal(bus_.get(), nullptr, daemon_.c_str(), objectPath,
                            interfaceName, nullptr, &BusClient::onAddonSignal,
                            this);
    // Each step runs only if the one before succeeded, so r still holds the first error when it is
    // checked.
    if (r >= 0) {
        r = matchOwnerChanges(fcitxName, &BusClient::onDaemonOwnerChanged);
    }
    if (r >= 0) {
        r = watchTurns();
    }
    if (r < 0) {
        throw busFailure("cannot listen for the addon's signals: " +
                         errnoText(r));
    }
}

int BusClient::matchOwnerChanges(const char *name,
                                 sd_bus_message_handler_t handler) {
    // The bus driver announces owner changes of all names; arg0 narrows the match to this one, so
    // the handler isn't woken for every client that comes or goes.
    const std::string rule = std::string("type='signal',sender='") +
                             driverName + "',path='" + driverPath +
                             "',interface='" + driverName +
                             "',member='NameOwnerChanged',arg0='" + name + "'";
    return sd_bus_add_match(bus_.get(), nullptr, rule.c_str(), handler, this);
}

// Returns the unique name of the connection that owns `name`, or "" if nobody does. That one error
// is a normal answer; any other failure throws.
std::string BusClient::nameOwner(sd_bus *bus, const char *name) {
    Message reply;
    CallError error;
    const int r =
        sd_bus_call_method(bus, driverName, driverPath, driverName,
                           "GetNameOwner", &error.get, &reply.get, "s", name);
    if (r < 0) {
        if (sd_bus_error_has_name(
                &error.get, "org.freedesktop.DBus.Error.NameHasNoOwner")) {
            return "";
        }
        throw callFailure("GetNameOwner", error.get, r);
    }
    const char *owner = nullptr;
    checkRead(sd_bus_message_read(reply.get, "s", &owner), "GetNameOwner");
    // Converted to std::string before reply is released, as owner points into it.
    return owner;
}

// The holder may release the name between the caller's failed attempt and this lookup, so an empty
// owner is worded as a reason to try again.
std::string BusClient::describeHolder() {
    const std::string unique = nameOwner(bus_.get(), ownerName);
    if (unique.empty()) {
        return "another program, which has just let it go (try again)";
    }
    return describeConnection(bus_.get(), unique);
}

// Gives text like ":1.42 (pid 1234, name)", without the name if processName finds none. A failed
// query is not thrown but shortens the description, since the text is itself meant for a message.
std::string BusClient::describeConnection(sd_bus *bus,
                                          const std::string &unique) {
    Message reply;
    CallError error;
    uint32_t pid = 0;
    if (sd_bus_call_method(bus, driverName, driverPath, driverName,
                           "GetConnectionUnixProcessID", &error.get, &reply.get,
                           "s", unique.c_str()) < 0 ||
        sd_bus_message_read(reply.get, "u", &pid) < 0) {
        return unique + " (process unknown)";
    }
    const std::string name = processName(pid);
    return unique + " (pid " + std::to_string(pid) +
           (name.empty() ? "" : ", " + name) + ")";
}

ContextReply BusClient::context() {
    Message reply;
    // The reply lives outside the lambda, so it can be decoded after inTurn has returned.
    inTurn([&] { callAddon(bus_.get(), reply, "Context", ""); });
    ContextReply context;
    // sd-bus stores a D-Bus boolean as an int, so it can't be read straight into a bool.
    int reachable = 0;
    checkRead(sd_bus_message_read(reply.get, "ib", &context.focus, &reachable),
              "Context");
    context.reachable = reachable;
    // Reads move through the reply in order: focus, reachable, the string array, then three
    // strings. Reordering them would make the types mismatch and checkRead throw.
    context.kinds = readStrings(reply, "Context");
    const char *program = nullptr;
    const char *frontend = nullptr;
    const char *position = nullptr;
    checkRead(
        sd_bus_message_read(reply.get, "sss", &program, &frontend, &position),
        "Context");
    context.program = program;
    context.frontend = frontend;
    context.position = position;
    return context;
}

AroundReply BusClient::around() {
    Message reply;
    inTurn([&] { callAddon(bus_.get(), reply, "Around", ""); });
    AroundReply around;
    const char *before = nullptr;
    const char *after = nullptr;
    checkRead(
        sd_bus_message_read(reply.get, "iss", &around.focus, &before, &after),
        "Around");
    around.before = before;
    around.after = after;
    return around;
}

// Failures of the bus call throw, but the addon's own code is returned unexamined for the caller
// to judge. The text travels as a C string, so it ends at the first NUL byte.
CommitReply BusClient::commit(int32_t focus, const std::string &text,
                              int32_t chunk, int32_t pauseMs) {
    Message reply;
    inTurn([&] {
        callAddon(bus_.get(), reply, "Commit", "isii", focus, text.c_str(),
                  chunk, pauseMs);
    });
    CommitReply commit;
    checkRead(sd_bus_message_read(reply.get, "iii", &commit.code, &commit.job,
                                  &commit.delivered),
              "Commit");
    return commit;
}

int32_t BusClient::undoCheck(int32_t focus) {
    Message reply;
    inTurn([&] { callAddon(bus_.get(), reply, "UndoCheck", "i", focus); });
    return readCode(reply, "UndoCheck");
}

// Both strings have the same type on the wire, so swapping inserted and replacement would go
// unnoticed by sd-bus.
int32_t BusClient::undo(int32_t focus, const std::string &inserted,
                        const std::string &replacement) {
    Message reply;
    inTurn([&] {
        callAddon(bus_.get(), reply, "Undo", "iss", focus, inserted.c_str(),
                  replacement.c_str());
    });
    return readCode(reply, "Undo");
}

int32_t BusClient::cue(const std::string &up, const std::string &pre,
                       const std::string &down) {
    Message reply;
    inTurn([&] {
        callAddon(bus_.get(), reply, "Cue", "sss", up.c_str(), pre.c_str(),
                  down.c_str());
    });
    return readCode(reply, "Cue");
}

KeyReply BusClient::key(int32_t focus, const std::string &keys) {
    Message reply;
    inTurn([&] {
        callAddon(bus_.get(), reply, "Key", "is", focus, keys.c_str());
    });
    KeyReply key;
    checkRead(sd_bus_message_read(reply.get, "ii", &key.code, &key.sent),
              "Key");
    return key;
}

int32_t BusClient::cueOff() {
    Message reply;
    inTurn([&] { callAddon(bus_.get(), reply, "CueOff", ""); });
    return readCode(reply, "CueOff");
}

// Turns a signal into a queue entry stamped with the time of dispatch, not of sending. Entries are
// pushed only after a complete read: a malformed or unknown signal is dropped. Returning 0 lets
// sd-bus go on to other handlers.
int BusClient::onAddonSignal(sd_bus_message *message, void *userdata,
                             sd_bus_error *) {
    auto *self = static_cast<BusClient *>(userdata);
    const auto at = std::chrono::system_clock::now();
    if (sd_bus_message_is_signal(message, interfaceName, "Focus")) {
        FocusSignal focus;
        int live = 0;
        if (sd_bus_message_read(message, "ib", &focus.focus, &live) >= 0) {
            focus.live = live;
            self->signals_.push_back({at, focus});
        }
    } else if (sd_bus_message_is_signal(message, interfaceName, "Committed")) {
        CommittedSignal committed;
        if (sd_bus_message_read(message, "iiii", &committed.job,
                                &committed.status, &committed.delivered,
                                &committed.total) >= 0) {
            self->signals_.push_back({at, committed});
        }
    } else if (sd_bus_message_is_signal(message, interfaceName, "KeysShown")) {
        KeysShownSignal shown;
        if (sd_bus_message_read(message, "i", &shown.focus) >= 0) {
            self->signals_.push_back({at, shown});
        }
    }
    return 0;
}

// An empty new owner (the daemon quit) and a different one (it was replaced) both differ from
// daemon_ and count as leaving. It just sets a flag, because an exception must not pass through
// sd-bus's C code; next() throws instead.
int BusClient::onDaemonOwnerChanged(sd_bus_message *message, void *userdata,
                                    sd_bus_error *) {
    auto *self = static_cast<BusClient *>(userdata);
    const char *name = nullptr;
    const char *oldOwner = nullptr;
    const char *newOwner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) >= 0 &&
        self->daemon_ != newOwner) {
        self->daemonLeft_ = true;
    }
    return 0;
}

// Brings in the signals the daemon has already sent, on a best-effort basis: a ping that fails or
// gets no reply within 1 s is ignored, and whatever did arrive is still dispatched.
void BusClient::catchUp() {
    Message request;
    // Goes to the unique name, since the ordering holds only for the very connection whose signals
    // are matched.
    if (sd_bus_message_new_method_call(
            bus_.get(), &request.get, daemon_.c_str(), "/",
            "org.freedesktop.DBus.Peer", "Ping") < 0) {
        return;
    }
    // A peer answers in the order it sends: once the reply is in, so is
    // every signal sent before it, queued behind the call.
    Message reply;
    CallError error;
    sd_bus_call(bus_.get(), request.get, catchUpTimeoutUs, &error.get,
                &reply.get);
    // The ping left the signals waiting inside sd-bus; this loop runs their handlers, which fill
    // signals_. It stops when nothing is left or on an error.
    while (sd_bus_process(bus_.get(), nullptr) > 0) {
    }
}

std::optional<InputSignal> BusClient::received() {
    if (signals_.empty()) {
        return std::nullopt;
    }
    InputSignal signal = signals_.front();
    signals_.pop_front();
    return signal;
}

void BusClient::takeInterrupt(Interrupts &interrupts) {
    interrupts.consume();
    // A job's progress sent before the interrupt may still be on its way:
    // it is told first.
    catchUp();
    // The interrupt is only noted here. next() looks at signals_ first, so the progress just
    // caught up is reported before it.
    interruptPending_ = true;
}

// Checks without waiting, as the poll timeout is 0. It doesn't clear the flag: the answer stays
// true until next() has reported the interrupt.
bool BusClient::interruptCame(Interrupts &interrupts) {
    pollfd fd = {interrupts.fd(), POLLIN, 0};
    if (!interruptPending_ && poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
        takeInterrupt(interrupts);
    }
    return interruptPending_;
}

// Waits for one event and returns its kind, with the signal if there is one. Without a deadline it
// waits as long as it takes. A null `interrupts` or a negative descriptor takes that source out of
// the wait.
BusClient::Wait
BusClient::next(std::optional<std::chrono::steady_clock::time_point> deadline,
                Interrupts *interrupts, int inputFd, int outputFd) {
    for (;;) {
        if (auto signal = received()) {
            return {WaitEnd::signal, std::move(signal)};
        }
        if (interruptPending_) {
            interruptPending_ = false;
            return {WaitEnd::interrupted, std::nullopt};
        }
        // Checked after the queue, so signals received before the daemon left are still delivered.
        // The flag isn't reset here, so later calls throw too.
        if (daemonLeft_) {
            throw busFailure("fcitx5 left the session bus");
        }
        if (nameLost_) {
            throw nameGone();
        }
        int r = sd_bus_process(bus_.get(), nullptr);
        if (r < 0) {
            throw busFailure("lost the session bus: " + errnoText(r));
        }
        // Something was handled, perhaps filling the queue or setting a flag, so look again before
        // sleeping. Polling before sd_bus_process returns 0 could stall on messages already read
        // from the socket, which no longer wake the descriptor.
        if (r > 0) {
            continue;
        }
        int64_t waitMs = longestPollMs;
        if (deadline) {
            const auto left = *deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                return {WaitEnd::deadline, std::nullopt};
            }
            // Rounded up: with 300 us left the wait is 1 ms. Rounding down would give 0 and spin
            // until the deadline.
            waitMs = std::min<int64_t>(
                waitMs,
                std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        // sd-bus may need attention at a time of its own, given as an absolute monotonic time,
        // with UINT64_MAX for none. Rounded up as well: 1500 us ahead gives (1500 + 999) / 1000 =
        // 2 ms, and a time already past gives 0.
        uint64_t busDue = 0;
        if (sd_bus_get_timeout(bus_.get(), &busDue) >= 0 &&
            busDue != UINT64_MAX) {
            const uint64_t now = monotonicUs();
            waitMs = std::min<int64_t>(
                waitMs, busDue > now ? (busDue - now + 999) / 1000 : 0);
        }
        // The checks below rely on this order: bus, interrupts, input, output. poll() skips
        // negative descriptors and leaves their revents 0. The bus events are asked for anew each
        // round, as they change when sd-bus has output waiting.
        pollfd fds[4] = {
            {sd_bus_get_fd(bus_.get()),
             static_cast<short>(sd_bus_get_events(bus_.get())), 0},
            {interrupts ? interrupts->fd() : -1, POLLIN, 0},
            {inputFd, POLLIN, 0},
            {outputFd, POLLOUT, 0},
        };
        // After EINTR the revents are still 0, so the loop simply goes round. Bus traffic needs no
        // check either, as sd_bus_process picks it up at the top.
        if (poll(fds, 4, static_cast<int>(waitMs)) < 0 && errno != EINTR) {
            throw busFailure("cannot wait on the session bus: " +
                             errnoText(errno));
        }
        // Comes before output and input, so a busy stream can't hold back an interrupt. Going
        // round again delivers the caught-up signals first.
        if (fds[1].revents & POLLIN) {
            takeInterrupt(*interrupts);
            continue;
        }
        // Hang-up and error count too: the read or the write tells what
        // happened. Output first, so that it drains before more comes.
        constexpr short troubles = POLLHUP | POLLERR | POLLNVAL;
        if (fds[3].revents & (POLLOUT | troubles)) {
            return {WaitEnd::output, std::nullopt};
        }
        if (fds[2].revents & (POLLIN | troubles)) {
            return {WaitEnd::input, std::nullopt};
        }
    }
}

} // namespace vestrelctl
