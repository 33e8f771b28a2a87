// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "buspeer.h"

#include "busmessage.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vestrel::testing {

namespace {

// Drives one blocking bus connection for a test. Received signals take a single path: the filter
// onMessage turns each into a Signal at the end of signals_, and waitSignal and drainSignals take
// them out again. The filter runs only while the connection is being processed, so both begin with
// processPending. Calls and emitted signals go straight through sd-bus, whose negative results
// become an error reply or an exception.
std::runtime_error failure(const std::string &what, int r) {
    return std::runtime_error("BusPeer: " + what + ": " + std::strerror(-r));
}

// These mean that the connection itself has gone, which callers turn into an exception. Other
// errors, such as a timeout, are outcomes a test may want to examine.
bool connectionLost(int r) {
    return r == -ENOTCONN || r == -ECONNRESET;
}

// sd-bus takes null as a field left out, but refuses an empty string as an invalid name. The
// pointer borrows from s and must not outlive it.
const char *orNull(const std::string &s) {
    return s.empty() ? nullptr : s.c_str();
}

std::string orEmpty(const char *s) {
    return s ? s : "";
}

// Frees the message and error at scope end, whichever way it is left.
struct CallState {
    sd_bus_message *request = nullptr;
    sd_bus_message *reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;

    ~CallState() {
        sd_bus_message_unref(request);
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
    }
};

Reply errorReply(sd_bus_error &error, int r) {
    // A failure before the call is sent leaves the error unset, so a name is derived from the
    // errno. An Unsupported argument gives -EINVAL, which becomes
    // org.freedesktop.DBus.Error.InvalidArgs. The name is what makes Reply::ok() false.
    if (!sd_bus_error_is_set(&error)) {
        sd_bus_error_set_errno(&error, r);
    }
    return Reply(orEmpty(error.name), orEmpty(error.message));
}

// Does nothing because the filter, which sd-bus runs before the match callbacks, has already
// queued the signal. Queuing here too would record it twice.
int ignoreMessage(sd_bus_message *, void *, sd_bus_error *) {
    return 0;
}

} // namespace

BusPeer::BusPeer(const std::string &address) {
    int r = sd_bus_new(&bus_);
    if (r < 0) {
        throw failure("sd_bus_new", r);
    }
    // From here on the destructor does not run if we throw, so unref by hand.
    auto fail = [this](const std::string &what, int r) {
        bus_ = sd_bus_flush_close_unref(bus_);
        return failure(what, r);
    };
    if ((r = sd_bus_set_address(bus_, address.c_str())) < 0) {
        throw fail("bad address '" + address + "'", r);
    }
    if ((r = sd_bus_set_bus_client(bus_, 1)) < 0) {
        throw fail("sd_bus_set_bus_client", r);
    }
    // Installed before start so no signal escapes the queue, not even the
    // first NameAcquired.
    if ((r = sd_bus_add_filter(bus_, nullptr, &BusPeer::onMessage, this)) < 0) {
        throw fail("sd_bus_add_filter", r);
    }
    if ((r = sd_bus_start(bus_)) < 0) {
        throw fail("cannot connect to '" + address + "'", r);
    }
    const char *unique = nullptr;
    // Waits for the Hello reply, so a refused connection shows up here.
    if ((r = sd_bus_get_unique_name(bus_, &unique)) < 0) {
        throw fail("no unique name from '" + address + "'", r);
    }
    // Copied, since the string belongs to the connection.
    uniqueName_ = unique;
}

BusPeer::~BusPeer() {
    sd_bus_flush_close_unref(bus_);
}

bool BusPeer::requestName(const std::string &name) {
    int r = sd_bus_request_name(bus_, name.c_str(), 0);
    if (connectionLost(r)) {
        throw failure("requestName " + name, r);
    }
    // sd-bus reports -EALREADY when this peer already owns the name, which counts as success. A
    // name held elsewhere gives -EEXIST and so false.
    return r > 0 || r == -EALREADY;
}

void BusPeer::releaseName(const std::string &name) {
    int r = sd_bus_release_name(bus_, name.c_str());
    // Other errors are passed over, so releasing a name this peer does not own has no effect on
    // the test.
    if (connectionLost(r)) {
        throw failure("releaseName " + name, r);
    }
}

Reply BusPeer::call(const std::string &destination, const std::string &path,
                    const std::string &interface, const std::string &member,
                    const Args &args, std::chrono::milliseconds timeout) {
    CallState state;
    int r = sd_bus_message_new_method_call(bus_, &state.request,
                                           orNull(destination), path.c_str(),
                                           orNull(interface), member.c_str());
    if (r >= 0) {
        r = appendArgs(state.request, args);
    }
    if (r >= 0) {
        auto usec =
            std::chrono::duration_cast<std::chrono::microseconds>(timeout)
                .count();
        // The default of 5000 ms is passed as 5000000 µs. A timeout of zero makes sd-bus use its
        // own default instead of giving up at once.
        r = sd_bus_call(bus_, state.request, usec, &state.error, &state.reply);
    }
    // Tested before the general failure below, which would otherwise turn a lost connection into
    // an ordinary error reply.
    if (connectionLost(r)) {
        throw failure("call " + member, r);
    }
    if (r < 0) {
        return errorReply(state.error, r);
    }
    return Reply(readValues(state.reply));
}

void BusPeer::emitSignal(const std::string &path, const std::string &interface,
                         const std::string &member, const Args &args,
                         const std::string &destination) {
    sd_bus_message *message = nullptr;
    int r = sd_bus_message_new_signal(bus_, &message, path.c_str(),
                                      interface.c_str(), member.c_str());
    if (r >= 0 && !destination.empty()) {
        r = sd_bus_message_set_destination(message, destination.c_str());
    }
    if (r >= 0) {
        r = appendArgs(message, args);
    }
    if (r >= 0) {
        r = sd_bus_send(bus_, message, nullptr);
    }
    // Dropped before any throw. A message sd-bus has yet to write out is kept alive by its own
    // reference.
    sd_bus_message_unref(message);
    // Written out now, so the order against later calls is the send order.
    if (r >= 0) {
        r = sd_bus_flush(bus_);
    }
    if (r < 0) {
        throw failure("emitSignal " + member, r);
    }
}

void BusPeer::subscribe(const std::string &matchRule) {
    // With no slot asked for, the match lasts as long as the connection.
    int r = sd_bus_add_match(bus_, nullptr, matchRule.c_str(), &ignoreMessage,
                             nullptr);
    if (r < 0) {
        throw failure("subscribe '" + matchRule + "'", r);
    }
}

int BusPeer::onMessage(sd_bus_message *message, void *userdata,
                       sd_bus_error *) {
    uint8_t type = 0;
    if (sd_bus_message_get_type(message, &type) < 0 ||
        type != SD_BUS_MESSAGE_SIGNAL) {
        return 0; // Leaves calls to sd-bus, which answers them itself.
    }
    Signal signal;
    // Assigns only the base part, the values and their signature; the header fields follow one by
    // one.
    static_cast<Values &>(signal) = readValues(message);
    signal.member = orEmpty(sd_bus_message_get_member(message));
    signal.interface = orEmpty(sd_bus_message_get_interface(message));
    signal.path = orEmpty(sd_bus_message_get_path(message));
    signal.sender = orEmpty(sd_bus_message_get_sender(message));
    signal.destination = orEmpty(sd_bus_message_get_destination(message));
    static_cast<BusPeer *>(userdata)->signals_.push_back(std::move(signal));
    // Zero lets sd-bus carry on with its other handlers; a positive result would end the handling
    // of this message here.
    return 0;
}

void BusPeer::processPending() {
    int r = 0;
    // A positive result means that something was done and more may be waiting; zero means idle.
    // Nothing here waits for new data.
    while ((r = sd_bus_process(bus_, nullptr)) > 0) {
    }
    if (r < 0) {
        throw failure("processing the connection", r);
    }
}

std::optional<Signal> BusPeer::waitSignal(const std::string &member,
                                          std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        processPending();
        // The queue is searched before the deadline is tested, so even a zero timeout finds a
        // signal that has already arrived.
        for (auto it = signals_.begin(); it != signals_.end(); ++it) {
            if (it->member == member) {
                // Moved out first, because erasing destroys the element and invalidates the
                // iterator.
                Signal found = std::move(*it);
                signals_.erase(it);
                return found;
            }
        }
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return std::nullopt;
        }
        auto usec =
            std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        // The cast rounds down, so 400 ns left would become 0 and the loop would spin without
        // sleeping; adding one makes it wait at least 1 µs.
        int r = sd_bus_wait(bus_, usec + 1);
        // An interrupted wait is no failure: the loop goes round and works out the time left
        // afresh.
        if (r < 0 && r != -EINTR) {
            throw failure("waiting for " + member, r);
        }
    }
}

std::vector<Signal> BusPeer::drainSignals() {
    processPending();
    // The signals are moved, which leaves emptied elements behind until the queue is cleared.
    std::vector<Signal> all(std::make_move_iterator(signals_.begin()),
                            std::make_move_iterator(signals_.end()));
    signals_.clear();
    return all;
}

} // namespace vestrel::testing
