// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The bus side of the benchmark: one process that is both the field (an
// input context of the D-Bus frontend that reports its surrounding text
// after every change, as a toolkit does) and the owner of vestrel.Vestrel,
// timing calls to the daemon on the bus of DBUS_SESSION_BUS_ADDRESS.
// Prints one JSON object of figures; asserts nothing.
//
// vestrel-bus-bench MODE ARGS..., where MODE is
// - calls BASE_BYTES REPS SCRIPT: Ping, Context, Around, UndoCheck in
//   turns, in a field of SCRIPT (ascii, cyrillic, cjk or emoji);
// - commit BASE_BYTES REPS: Commit of 100 against the floor addon's;
// - first BASE_BYTES REPS SCRIPT: the same, each right after the field's
//   text changed at its start;
// - pipeline BASE_BYTES COMMITS REPORTS: one-piece Commits of 100, 32 in
//   flight, against the floor addon's, into a field that reports its text
//   after each (REPORTS 1) or never (0), in rounds taken in turns;
// - stall refused|floor|one|paced REPS: the longest Ping around 1 MiB;
// - keys FLOOR_BUS REPS: a key press and release here and on the daemon
//   without the addon at FLOOR_BUS, in turns;
// - pace CHUNKS PAUSE_MS: the arrival of each chunk of a paced job, and
//   its total time against the plan.
#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char fcitx[] = "org.fcitx.Fcitx5";
constexpr char inputPath[] = "/vestrel/Input";
constexpr char inputInterface[] = "vestrel.Input1";
constexpr char floorPath[] = "/vestrel/Floor";
constexpr char floorInterface[] = "vestrel.Floor1";
constexpr char contextInterface[] = "org.fcitx.Fcitx.InputContext1";
// Preedit, formatted preedit and surrounding text: a plain editor field.
constexpr uint64_t editorCapability = (1 << 1) | (1 << 4) | (1 << 6);
constexpr uint64_t callTimeoutUs = 30'000'000;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void check(int r, const char *what) {
    if (r < 0) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(-r));
    }
}

struct Reply {
    sd_bus_message *m = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    Reply() = default;
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
    ~Reply() {
        sd_bus_message_unref(m);
        sd_bus_error_free(&error);
    }
};

// The bus of DBUS_SESSION_BUS_ADDRESS, or the one at `address`.
sd_bus *connect(const char *address = nullptr) {
    sd_bus *bus = nullptr;
    if (!address) {
        check(sd_bus_open_user(&bus), "bus");
        return bus;
    }
    check(sd_bus_new(&bus), "bus");
    check(sd_bus_set_address(bus, address), "bus address");
    check(sd_bus_set_bus_client(bus, 1), "bus client");
    check(sd_bus_start(bus), "bus start");
    return bus;
}

// About `bytes` bytes of words of one script and spaces, made up to the
// size with x.
std::string scriptText(size_t bytes, const std::string &script = "ascii") {
    static const std::map<std::string, std::vector<std::string>> words = {
        {"ascii", {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur"}},
        {"cyrillic", {"съешь", "же", "ещё", "этих", "мягких", "булок"}},
        {"cjk", {"日本語", "の", "文章", "中文", "文本", "です"}},
        {"emoji", {"😀", "👩🏽‍💻", "🇩🇪", "🎉🎉", "👍🏻"}},
    };
    const auto &list = words.at(script);
    std::string text;
    text.reserve(bytes);
    for (size_t n = 0;; ++n) {
        const std::string &word = n % 2 == 1 ? " " : list[n / 2 % list.size()];
        if (text.size() + word.size() > bytes) {
            text.append(bytes - text.size(), 'x');
            return text;
        }
        text += word;
    }
}

std::string asciiText(size_t points) {
    return scriptText(points);
}

// The texts here are valid UTF-8: every byte but a continuation byte
// starts a code point.
uint32_t pointsOf(const std::string &text) {
    return static_cast<uint32_t>(
        std::count_if(text.begin(), text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
}

// The field and the owner in one connection.
class Client {
public:
    explicit Client(const char *address = nullptr) : bus(connect(address)) {
        check(sd_bus_request_name(bus, "vestrel.Vestrel", 0), "name");
        Reply reply;
        check(sd_bus_call_method(
                  bus, fcitx, "/org/freedesktop/portal/inputmethod",
                  "org.fcitx.Fcitx.InputMethod1", "CreateInputContext",
                  &reply.error, &reply.m, "a(ss)", 1, "program", "xed"),
              "CreateInputContext");
        const char *path = nullptr;
        check(sd_bus_message_read(reply.m, "o", &path), "context path");
        context = path;
        check(sd_bus_match_signal(bus, nullptr, nullptr, context.c_str(),
                                  contextInterface, "CommitString",
                                  &Client::onCommitString, this),
              "match");
        check(sd_bus_match_signal(bus, nullptr, nullptr, inputPath,
                                  inputInterface, "Committed",
                                  &Client::onCommitted, this),
              "match");
        callContext("SetCapability", "t", editorCapability);
        callContext("FocusIn", "");
        settle();
    }
    ~Client() { sd_bus_flush_close_unref(bus); }

    template <typename... Args>
    void callContext(const char *method, const char *types, Args... args) {
        Reply reply;
        check(sd_bus_call_method(bus, fcitx, context.c_str(), contextInterface,
                                 method, &reply.error, &reply.m, types,
                                 args...),
              method);
    }

    // A timed method call; its reply is read by `read`, if any.
    template <typename... Args>
    int64_t timed(const char *path, const char *interface, const char *method,
                  const std::function<void(sd_bus_message *)> &read,
                  const char *types, Args... args) {
        Reply reply;
        const int64_t start = nowNs();
        const int r =
            sd_bus_call_method(bus, fcitx, path, interface, method,
                               &reply.error, &reply.m, types, args...);
        const int64_t took = nowNs() - start;
        lastError = r < 0 && reply.error.name ? reply.error.name : "";
        if (r >= 0 && read) {
            read(reply.m);
        }
        dispatch();
        return took;
    }

    int64_t ping() {
        return timed("/", "org.freedesktop.DBus.Peer", "Ping", nullptr, "");
    }

    int32_t number() {
        int32_t n = 0;
        timed(
            inputPath, inputInterface, "Context",
            [&n](sd_bus_message *m) { sd_bus_message_read(m, "i", &n); }, "");
        return n;
    }

    // Handles what has arrived: commits go into the field, which reports.
    void dispatch() {
        while (sd_bus_process(bus, nullptr) > 0) {
        }
    }

    // Waits until the daemon has handled everything sent so far; returns
    // how long that took.
    int64_t settle() {
        dispatch();
        return ping();
    }

    void setText(const std::string &value) {
        text = value;
        points = pointsOf(text);
        report();
    }

    void report() {
        sd_bus_message *m = nullptr;
        check(sd_bus_message_new_method_call(bus, &m, fcitx, context.c_str(),
                                             contextInterface,
                                             "SetSurroundingText"),
              "SetSurroundingText");
        sd_bus_message_append(m, "suu", text.c_str(), points, points);
        sd_bus_message_set_expect_reply(m, 0);
        check(sd_bus_send(bus, m, nullptr), "send");
        sd_bus_message_unref(m);
    }

    sd_bus *bus;
    std::string context;
    std::string text;
    uint32_t points = 0;
    std::string lastError;
    std::vector<int64_t> arrivals;
    bool jobEnded = false;
    bool reportBack = true;

private:
    static int onCommitString(sd_bus_message *m, void *self, sd_bus_error *) {
        auto *client = static_cast<Client *>(self);
        const char *s = nullptr;
        sd_bus_message_read(m, "s", &s);
        client->arrivals.push_back(nowNs());
        client->text += s;
        client->points += pointsOf(s);
        if (client->reportBack) {
            client->report();
        }
        return 0;
    }
    static int onCommitted(sd_bus_message *m, void *self, sd_bus_error *) {
        int32_t job, code, delivered, total;
        sd_bus_message_read(m, "iiii", &job, &code, &delivered, &total);
        if (code != 1) {
            static_cast<Client *>(self)->jobEnded = true;
        }
        return 0;
    }
};

struct Figures {
    std::map<std::string, std::vector<int64_t>> samples;

    void add(const std::string &name, int64_t ns) {
        samples[name].push_back(ns);
    }
    static int64_t quantile(std::vector<int64_t> v, double q) {
        if (v.empty()) {
            return 0;
        }
        std::sort(v.begin(), v.end());
        return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
    }
    // {"name": {"median": us, "p90": us, "max": us, "n": count}, ...}
    void print(const std::string &extra = "") const {
        std::printf("{");
        const char *sep = "";
        for (const auto &[name, v] : samples) {
            std::printf("%s\"%s\": {\"median\": %.2f, \"p90\": %.2f, "
                        "\"p99\": %.2f, \"max\": %.2f, \"n\": %zu}",
                        sep, name.c_str(), quantile(v, 0.5) / 1e3,
                        quantile(v, 0.9) / 1e3, quantile(v, 0.99) / 1e3,
                        quantile(v, 1.0) / 1e3, v.size());
            sep = ", ";
        }
        std::printf("%s%s}\n", extra.empty() ? "" : ", ", extra.c_str());
    }
};

const std::string hundred = asciiText(100);

// Commits 100 code points with vestrel and lets the field report them, so
// that a confirmed undo ticket stands.
int32_t confirmTicket(Client &client) {
    const int32_t number = client.number();
    client.timed(inputPath, inputInterface, "Commit", nullptr, "isii", number,
                 hundred.c_str(), 0, 0);
    client.settle();
    return number;
}

void calls(size_t baseBytes, int reps, const std::string &script) {
    Client client;
    client.setText(scriptText(baseBytes, script));
    client.settle();
    const int32_t number = confirmTicket(client);
    Figures figures;
    int undoable = 0;
    for (int rep = 0; rep < reps; ++rep) {
        figures.add("Ping", client.ping());
        figures.add("Context", client.timed(inputPath, inputInterface,
                                            "Context", nullptr, ""));
        figures.add("Around", client.timed(inputPath, inputInterface, "Around",
                                           nullptr, ""));
        int32_t code = -1;
        figures.add("UndoCheck", client.timed(
                                     inputPath, inputInterface, "UndoCheck",
                                     [&code](sd_bus_message *m) {
                                         sd_bus_message_read(m, "i", &code);
                                     },
                                     "i", number));
        undoable += code == 0;
    }
    figures.print("\"undoCheckAnsweredZero\": " + std::to_string(undoable));
}

void commit(size_t baseBytes, int reps) {
    Client client;
    const std::string base = asciiText(baseBytes);
    client.setText(base);
    client.settle();
    int32_t number = client.number();
    Figures figures;
    for (int rep = 0; rep < reps; ++rep) {
        // The field grows by every commit: back to its base now and then.
        if (rep % 20 == 0) {
            client.setText(base);
            client.settle();
            number = client.number();
        }
        figures.add("Ping", client.ping());
        figures.add("Commit",
                    client.timed(inputPath, inputInterface, "Commit", nullptr,
                                 "isii", number, hundred.c_str(), 0, 0));
        figures.add("update after Commit", client.settle());
        figures.add("floor Commit",
                    client.timed(floorPath, floorInterface, "Commit", nullptr,
                                 "s", hundred.c_str()));
        figures.add("update after floor Commit", client.settle());
    }
    figures.print();
}

// Commit of 100 right after the field's text changed at its start, so
// that nothing kept from the last Commit still holds, against the floor
// addon's after the same change.
void first(size_t baseBytes, int reps, const std::string &script) {
    Client client;
    // An ASCII letter first, changed in place.
    std::string base = "A" + scriptText(baseBytes, script);
    client.setText(base);
    client.settle();
    const int32_t number = client.number();
    Figures figures;
    auto change = [&](char to) {
        base[0] = to;
        client.setText(base);
        client.settle();
    };
    for (int rep = 0; rep < reps; ++rep) {
        // Not the letter of the last one: the bytes that its ticket kept
        // before the insertion point must not hold.
        change(rep % 2 == 0 ? 'A' : 'C');
        figures.add("first Commit",
                    client.timed(inputPath, inputInterface, "Commit", nullptr,
                                 "isii", number, hundred.c_str(), 0, 0));
        change('B');
        figures.add("floor Commit",
                    client.timed(floorPath, floorInterface, "Commit", nullptr,
                                 "s", hundred.c_str()));
    }
    figures.print();
}

// The daemon's time on the CPU so far, in nanoseconds: its main thread,
// which runs the event loop.
int64_t daemonCpuNs(sd_bus *bus) {
    sd_bus_creds *creds = nullptr;
    pid_t pid = 0;
    check(sd_bus_get_name_creds(bus, fcitx, SD_BUS_CREDS_PID, &creds),
          "daemon pid");
    check(sd_bus_creds_get_pid(creds, &pid), "daemon pid");
    sd_bus_creds_unref(creds);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
    int64_t ns = 0;
    stat >> ns;
    return ns;
}

// Commits per second with 32 calls in flight, one-piece Commits against
// the floor addon's, in rounds taken in turns; each round starts from the
// base text.
void pipeline(size_t baseBytes, int commits, bool reports) {
    constexpr int inFlight = 32;
    constexpr int rounds = 5;
    Client client;
    const std::string base = scriptText(baseBytes);
    Figures figures;
    struct Flight {
        int sent = 0;
        int answered = 0;
    };
    auto answered = [](sd_bus_message *, void *flight, sd_bus_error *) {
        ++static_cast<Flight *>(flight)->answered;
        return 0;
    };
    for (int round = 0; round < 2 * rounds; ++round) {
        const bool floor = round % 2 == 1;
        client.reportBack = true;
        client.setText(base);
        client.settle();
        const int32_t number = client.number();
        client.reportBack = reports;
        Flight flight;
        const int64_t cpu = daemonCpuNs(client.bus);
        const int64_t start = nowNs();
        while (flight.answered < commits) {
            while (flight.sent < commits &&
                   flight.sent - flight.answered < inFlight) {
                const int r =
                    floor
                        ? sd_bus_call_method_async(client.bus, nullptr, fcitx,
                                                   floorPath, floorInterface,
                                                   "Commit", answered, &flight,
                                                   "s", hundred.c_str())
                        : sd_bus_call_method_async(
                              client.bus, nullptr, fcitx, inputPath,
                              inputInterface, "Commit", answered, &flight,
                              "isii", number, hundred.c_str(), 0, 0);
                check(r, "Commit");
                ++flight.sent;
            }
            client.dispatch();
            if (flight.answered < commits) {
                sd_bus_wait(client.bus, 100'000);
            }
        }
        const int64_t took = nowNs() - start;
        client.settle();
        // The daemon's CPU time a commit, which the load of the machine
        // does not change as it does the rate.
        figures.add(floor ? "floor CPU" : "Commit CPU",
                    (daemonCpuNs(client.bus) - cpu) / commits);
        // Commits per second, in the figures' microsecond field.
        figures.add(
            floor ? "floor" : "Commit",
            static_cast<int64_t>(1e12 * commits / static_cast<double>(took)));
    }
    figures.print();
}

// The longest Ping round trip, from a second connection, while the daemon
// takes a 1 MiB Commit and the field's report of it.
void stall(const std::string &mode, int reps) {
    Client client;
    client.setText("");
    client.settle();
    std::atomic<bool> measuring{false};
    std::atomic<bool> done{false};
    std::atomic<int64_t> longest{0};
    std::thread pinger([&] {
        sd_bus *bus = connect();
        while (!done) {
            Reply reply;
            const int64_t start = nowNs();
            sd_bus_call_method(bus, fcitx, "/", "org.freedesktop.DBus.Peer",
                               "Ping", &reply.error, &reply.m, "");
            const int64_t took = nowNs() - start;
            if (measuring && took > longest) {
                longest = took;
            }
        }
        sd_bus_flush_close_unref(bus);
    });
    const std::string text =
        asciiText(mode == "refused" ? (1 << 20) + 1 : 1 << 20);
    Figures figures;
    for (int rep = 0; rep < reps; ++rep) {
        const int32_t number = client.number();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        longest = 0;
        measuring = true;
        const int32_t chunk = mode == "paced" ? 175 : 0;
        const int32_t pause = mode == "paced" ? 10 : 0;
        if (mode == "floor") {
            figures.add("reply",
                        client.timed(floorPath, floorInterface, "Commit",
                                     nullptr, "s", text.c_str()));
        } else {
            figures.add("reply", client.timed(inputPath, inputInterface,
                                              "Commit", nullptr, "isii", number,
                                              text.c_str(), chunk, pause));
        }
        const std::string error = client.lastError;
        // The field's report of the text and, when paced, the first chunks.
        const int64_t until = nowNs() + 500'000'000;
        while (nowNs() < until) {
            client.dispatch();
            sd_bus_wait(client.bus, 10'000);
        }
        client.settle();
        measuring = false;
        figures.add("longest Ping", longest);
        if (mode == "refused" && error.empty()) {
            throw std::runtime_error("the oversized Commit was not refused");
        }
        // A paced job ends with the focus; then the field starts empty.
        client.callContext("FocusOut", "");
        client.reportBack = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        client.dispatch();
        client.reportBack = true;
        client.callContext("FocusIn", "");
        client.setText("");
        client.settle();
    }
    done = true;
    pinger.join();
    figures.print();
}

int64_t keyPressAndRelease(Client &client) {
    return client.timed(client.context.c_str(), contextInterface,
                        "ProcessKeyEvent", nullptr, "uuubu", 0x61U, 38U, 0U, 0,
                        0U) +
           client.timed(client.context.c_str(), contextInterface,
                        "ProcessKeyEvent", nullptr, "uuubu", 0x61U, 38U, 0U, 1,
                        0U);
}

// The same key on the daemon of this session and on the one at
// `floorAddress`, one after the other.
void keys(const std::string &floorAddress, int reps) {
    Client client;
    Client floor(floorAddress.c_str());
    Figures figures;
    for (int rep = 0; rep < reps; ++rep) {
        figures.add("with the addon", keyPressAndRelease(client));
        figures.add("without the addon", keyPressAndRelease(floor));
    }
    figures.print();
}

void pace(int chunks, int pauseMs) {
    Client client;
    client.setText("");
    client.settle();
    const int32_t number = client.number();
    client.arrivals.clear();
    const int64_t start = nowNs();
    client.timed(inputPath, inputInterface, "Commit", nullptr, "isii", number,
                 asciiText(chunks).c_str(), 1, pauseMs);
    const int64_t until =
        nowNs() + int64_t{chunks} * pauseMs * 1'000'000 * 3 + 2'000'000'000;
    while (!client.jobEnded && nowNs() < until) {
        sd_bus_wait(client.bus, 100'000);
        client.dispatch();
    }
    Figures figures;
    for (size_t i = 1; i < client.arrivals.size(); ++i) {
        figures.add("lateness", client.arrivals[i] - client.arrivals[i - 1] -
                                    int64_t{pauseMs} * 1'000'000);
    }
    // From the call to the last chunk's arrival, against the plan: a pause
    // between every two chunks.
    const int64_t total =
        client.arrivals.empty() ? 0 : client.arrivals.back() - start;
    figures.print("\"arrived\": " + std::to_string(client.arrivals.size()) +
                  ", \"totalMs\": " + std::to_string(total / 1e6) +
                  ", \"planMs\": " + std::to_string((chunks - 1) * pauseMs));
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && args[0] == "calls") {
            calls(std::stoul(args[1]), std::stoi(args[2]), args[3]);
        } else if (args.size() == 4 && args[0] == "first") {
            first(std::stoul(args[1]), std::stoi(args[2]), args[3]);
        } else if (args.size() == 4 && args[0] == "pipeline") {
            pipeline(std::stoul(args[1]), std::stoi(args[2]), args[3] == "1");
        } else if (args.size() == 3 && args[0] == "commit") {
            commit(std::stoul(args[1]), std::stoi(args[2]));
        } else if (args.size() == 3 && args[0] == "stall") {
            stall(args[1], std::stoi(args[2]));
        } else if (args.size() == 3 && args[0] == "keys") {
            keys(args[1], std::stoi(args[2]));
        } else if (args.size() == 3 && args[0] == "pace") {
            pace(std::stoi(args[1]), std::stoi(args[2]));
        } else {
            std::fprintf(stderr, "usage: see the head of busbench.cpp\n");
            return 2;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vestrel-bus-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
