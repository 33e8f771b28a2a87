// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "doctor.h"

#include "busclient.h"
#include "busnames.h"
#include "debuginfo.h"
#include "exitstatus.h"
#include "processinfo.h"
#include "xfocus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <systemd/sd-bus.h>

namespace vestrelctl {
namespace {

// Checks step by step whether programs in this session can reach fcitx5 and its addon, and prints
// a line for each finding. runDoctor() goes from the bus to the daemon, the addon and the holder
// of the companion's name, then to the environment variables, the daemon's own account of its
// contexts, and last the focused field. Later checks depend on what earlier ones found and are
// skipped or shortened without it. One Report passes through them all and keeps the counts that
// decide at the end whether a Failure is thrown.
enum class Verdict { ok, note, fail };

// Prints each finding as it is made and counts it. Only fail() raises the number that makes doctor
// end in a Failure; a note is for the reader and costs nothing.
class Report {
public:
    void ok(const std::string &check, const std::string &detail) {
        line(Verdict::ok, check, detail);
    }
    void note(const std::string &check, const std::string &detail) {
        line(Verdict::note, check, detail);
    }
    // Asks for the remedy as a separate argument, so that no failure is reported without one; the
    // line reads "WRONG; fix: FIX".
    void fail(const std::string &check, const std::string &wrong,
              const std::string &fix) {
        line(Verdict::fail, check, wrong + "; fix: " + fix);
        ++failed_;
    }
    int failed() const { return failed_; }
    int checks() const { return checks_; }

private:
    void line(Verdict verdict, const std::string &check,
              const std::string &detail) {
        // Indexed by the value of Verdict, so the order here must follow the enumerators. The
        // words are all four characters wide, which keeps the checks aligned.
        static const char *const words[] = {"ok  ", "note", "FAIL"};
        std::printf("%s  %s: %s\n", words[static_cast<int>(verdict)],
                    check.c_str(), detail.c_str());
        // Shows the line before the next check, which may have to wait for an answer on the bus.
        std::fflush(stdout);
        ++checks_;
    }

    int failed_ = 0;
    int checks_ = 0;
};

// An unset variable and an empty one both come back as an empty string. Where the difference
// matters, as in focusedProgramVariables(), std::getenv is asked directly.
std::string env(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

// Lets a unique_ptr own the connection: pending messages are flushed and the bus is closed before
// the reference is dropped.
struct BusUnref {
    void operator()(sd_bus *bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusUnref>;

Bus sessionBus(Report &report) {
    sd_bus *bus = nullptr;
    const int r = sd_bus_open_user(&bus);
    Bus owned(bus);
    // Worked out for the messages alone; sd_bus_open_user() finds the bus by itself. With no
    // address set and XDG_RUNTIME_DIR at /run/user/1000, it reads "unix:path=/run/user/1000/bus".
    std::string address = env("DBUS_SESSION_BUS_ADDRESS");
    if (address.empty() && !env("XDG_RUNTIME_DIR").empty()) {
        address = "unix:path=" + env("XDG_RUNTIME_DIR") + "/bus";
    }
    // sd-bus returns errors as negative errno values, hence the sign change for strerror.
    if (r < 0) {
        report.fail(
            "session bus",
            "cannot connect to " +
                (address.empty() ? std::string("any session bus") : address) +
                " (" + std::strerror(-r) + ")",
            "run vestrelctl inside your desktop session, or set "
            "DBUS_SESSION_BUS_ADDRESS to its bus");
        // A null bus makes runDoctor() skip the questions to the daemon, but the environment is
        // still checked.
        return nullptr;
    }
    report.ok("session bus", address);
    return owned;
}

// Whether fcitx5's object at `path` offers `interface`.
bool offers(sd_bus *bus, const std::string &daemon, const char *path,
            const char *interface) {
    // Error and reply must start out empty, since both are released below whether or not the call
    // succeeded.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message *reply = nullptr;
    const char *xml = nullptr;
    bool found = false;
    // A call that fails, or a reply that is not a string, counts the same as an interface that is
    // not there.
    if (sd_bus_call_method(bus, daemon.c_str(), path,
                           "org.freedesktop.DBus.Introspectable", "Introspect",
                           &error, &reply, "") >= 0 &&
        sd_bus_message_read(reply, "s", &xml) >= 0) {
        // Searches the introspection XML as plain text. The closing quote is part of the pattern,
        // so that a longer name such as vestrel.Input10 does not pass for vestrel.Input1. The text
        // belongs to the reply and must be searched before the unref.
        found = std::string(xml).find(std::string("interface name=\"") +
                                      interface + "\"") != std::string::npos;
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return found;
}

// fcitx5's own account of its focus groups and input contexts, from its
// controller; empty when it does not give one.
std::string debugInfo(sd_bus *bus, const std::string &daemon) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message *reply = nullptr;
    const char *text = nullptr;
    std::string info;
    if (sd_bus_call_method(bus, daemon.c_str(), "/controller",
                           "org.fcitx.Fcitx.Controller1", "DebugInfo", &error,
                           &reply, "") >= 0 &&
        sd_bus_message_read(reply, "s", &text) >= 0) {
        // Copied here, because the pointer leads into the reply, which is released next.
        info = text;
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return info;
}

// The input-method variables a program reads when it starts, the ones that
// decide whether it reaches fcitx5.
const char *const imVariables[] = {"GTK_IM_MODULE", "QT_IM_MODULE",
                                   "XMODIFIERS"};

// The IM module variable `name`, which `accepted` values make right.
// `unsetNote` says what happens without it where its readers reach fcitx5
// all the same; null where they then do not.
void imVariable(Report &report, const char *name,
                std::vector<std::string> accepted, const char *readers,
                const char *unsetNote) {
    const std::string value = env(name);
    // The first accepted value is the one recommended, so the list must not be empty and its order
    // matters: {"fcitx", "fcitx5"} accepts both but suggests "fcitx".
    const std::string fix = std::string("set ") + name + "=" + accepted[0] +
                            " for your whole session (e.g. in "
                            "~/.config/environment.d/fcitx5.conf) and log in "
                            "again";
    for (const auto &good : accepted) {
        if (value == good) {
            report.ok(name, value);
            return;
        }
    }
    // An empty value falls through to the cases for an unset one. Only there does `unsetNote`
    // decide between a failure and a note; a wrong value fails in either case.
    if (!value.empty()) {
        report.fail(name,
                    "is \"" + value + "\", so " + readers +
                        " talk to another input method",
                    fix);
    } else if (!unsetNote) {
        report.fail(
            name, std::string("not set, so ") + readers + " do not use fcitx5",
            fix);
    } else {
        report.note(name, std::string("not set: ") + unsetNote);
    }
}

// Which programs reached fcitx5, and through which of its frontends: what
// the variables above did in practice.
void contextsCheck(Report &report, const std::string &info) {
    // The map sorts the frontends by name, while the programs under each keep the order in which
    // they first appear.
    std::map<std::string, std::vector<std::string>> programs;
    for (const auto &context : daemonContexts(info)) {
        auto &names = programs[context.frontend];
        const std::string name =
            context.program.empty() ? "(unnamed)" : context.program;
        // A program may have many input contexts, one per window for instance, but is named once
        // per frontend. Contexts of a and b through dbus and two of a through wayland give "dbus
        // (a, b); wayland (a)".
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    // Merely a note: an account without contexts may just mean that nothing has been opened yet.
    if (programs.empty()) {
        report.note("input contexts",
                    "no program has reached fcitx5 since it started");
        return;
    }
    std::string served;
    for (const auto &[frontend, names] : programs) {
        std::string list;
        for (const auto &name : names) {
            list += (list.empty() ? "" : ", ") + name;
        }
        served += (served.empty() ? "" : "; ") + frontend + " (" + list + ")";
    }
    report.ok("input contexts", "by frontend: " + served);
}

// Looks first at this shell's side, whether the display's socket exists, and then at the daemon's,
// as told in `info`. At most one line is reported.
void waylandChecks(Report &report, const std::string &daemon,
                   const std::string &info) {
    const std::string display = env("WAYLAND_DISPLAY");
    // Outside a Wayland session there is nothing to say, not even a note.
    if (display.empty()) {
        return;
    }
    // An absolute WAYLAND_DISPLAY is the path itself; otherwise it is a name in the runtime
    // directory, so "wayland-0" becomes "/run/user/1000/wayland-0" where that is XDG_RUNTIME_DIR.
    const std::string socket =
        display[0] == '/' ? display : env("XDG_RUNTIME_DIR") + "/" + display;
    struct stat socketInfo {};
    // The mode is read only after stat() has succeeded; a path that exists but is another kind of
    // file fails too.
    if (stat(socket.c_str(), &socketInfo) != 0 ||
        !S_ISSOCK(socketInfo.st_mode)) {
        report.fail("Wayland",
                    "WAYLAND_DISPLAY is " + display + " but " + socket +
                        " is no socket",
                    "run inside the compositor's session");
        return;
    }
    // The missing daemon, or the missing bus, has its own failure by now and is not counted twice.
    if (daemon.empty()) {
        return;
    }
    // The wayland module gives each compositor connection a focus group;
    // the waylandim frontend keeps an input context of its own there.
    const std::string restart = "start fcitx5 inside the Wayland session "
                                "(WAYLAND_DISPLAY set), with its wayland and "
                                "waylandim addons enabled";
    // No account is not evidence of a missing connection, so this is a note and not a failure.
    if (info.empty()) {
        report.note("Wayland", display + "; fcitx5 does not tell whether it "
                                         "is connected to the compositor");
    } else if (info.find("Group [wayland:") == std::string::npos) {
        // Tested before the frontend, so that a missing connection is named as the cause rather
        // than the frontend that depends on it.
        report.fail("Wayland",
                    display + "; fcitx5 is not connected to the compositor, "
                              "so native Wayland applications cannot reach it",
                    restart);
    } else if (info.find("frontend:wayland") == std::string::npos) {
        report.fail("Wayland",
                    display + "; fcitx5 is connected to the compositor but "
                              "its waylandim frontend is not serving it",
                    restart);
    } else {
        report.ok("Wayland", display + "; fcitx5 is connected to the "
                                       "compositor through its Wayland "
                                       "frontend");
    }
}

// A program started with other input-method variables than this shell's
// talks to whatever they name, and fcitx5 never sees its fields: the
// variables of the program whose window has the X input focus, where they
// differ from doctor's own, e.g. `XMODIFIERS="@im=ibus" (here "@im=fcitx")`.
// Empty when they match or cannot be known.
std::string focusedProgramVariables(uint32_t pid) {
    // Without the program's environment no difference can be shown, and the caller falls back on
    // its general advice.
    const auto variables = processEnvironment(pid);
    if (!variables) {
        return {};
    }
    std::string differing;
    for (const char *name : imVariables) {
        // Set values are quoted and a missing one is the bare word unset, so a variable that is
        // set but empty ("") still differs from one that is absent.
        const auto found = variables->find(name);
        const std::string theirs =
            found == variables->end() ? "unset" : '"' + found->second + '"';
        const std::string ours =
            std::getenv(name) ? '"' + env(name) + '"' : "unset";
        if (theirs != ours) {
            // A set variable is joined with "=", a missing one with a space: `GTK_IM_MODULE unset
            // (here "fcitx")`.
            differing += (differing.empty() ? "" : ", ") + std::string(name) +
                         (found == variables->end() ? " " : "=") + theirs +
                         " (here " + ours + ")";
        }
    }
    return differing;
}

// Tells two causes apart: a focused program that was started with other variables, whose restart
// is the remedy, and the plain case of nothing usable having focus.
void unreachableField(Report &report, const std::string &number) {
    const auto pid = focusedWindowPid();
    // Without a pid this stays empty, so the branch below may dereference `pid` freely.
    const std::string differing = pid ? focusedProgramVariables(*pid) : "";
    if (!differing.empty()) {
        const std::string program = processName(*pid);
        report.fail("focused field",
                    "no field can be reached now (" + number +
                        "): the window with the X input focus belongs to " +
                        program + " (pid " + std::to_string(*pid) +
                        "), started with other input-method variables than "
                        "this shell: " +
                        differing,
                    "start " + program +
                        " again with this shell's variables, or set them for "
                        "the whole session and log in again");
        return;
    }
    report.fail("focused field",
                "no field can be reached now (" + number +
                    "): nothing has focus, or the input method is off there",
                "click into a text field, or run `sleep 3; vestrelctl "
                "doctor` and switch to one");
}

// Opens a client of its own and takes the companion's name to ask as one, so it must run only
// while nobody else holds that name; runDoctor() sees to that.
void fieldCheck(Report &report) {
    BusClient client;
    client.ownName();
    const ContextReply context = client.context();
    const std::string number = "focus number " + std::to_string(context.focus);
    // The focus number is reported even when no field can be reached, so it goes into the
    // failure's text as well.
    if (!context.reachable) {
        unreachableField(report, number);
        return;
    }
    std::string kinds;
    for (const auto &kind : context.kinds) {
        kinds += (kinds.empty() ? "" : " ") + kind;
    }
    report.ok("focused field",
              number + ", program " +
                  (context.program.empty() ? "(unnamed)" : context.program) +
                  ", frontend " + context.frontend + ", kinds " +
                  (kinds.empty() ? "(none)" : kinds) + ", position " +
                  context.position);
}

// Finds fcitx5 (its unique name in `daemon`, empty when none) and says
// whether it has the addon.
bool busChecks(Report &report, sd_bus *bus, std::string &daemon) {
    // Stored even if the addon turns out to be missing: runDoctor() still needs the daemon for its
    // account of contexts and for the Wayland check. The unique name stays with one connection, so
    // the later questions reach the same process.
    daemon = BusClient::nameOwner(bus, fcitxName);
    if (daemon.empty()) {
        report.fail("fcitx5",
                    std::string("nobody owns ") + fcitxName + " on this bus",
                    "start it with `fcitx5 -d`, or make it the input method "
                    "of your session (im-config -n fcitx5) and log in again");
        return false;
    }
    report.ok("fcitx5", BusClient::describeConnection(bus, daemon));
    // Asked by introspection, which needs no companion's name and so works while another program
    // holds it.
    if (!offers(bus, daemon, objectPath, interfaceName)) {
        report.fail("vestrel addon",
                    "fcitx5 has no vestrel.Input1 at /vestrel/Input",
                    "install vestrel where fcitx5 looks for addons "
                    "(libvestrel.so and addon/vestrel.conf), then restart "
                    "it: fcitx5 -rd");
        return false;
    }
    report.ok("vestrel addon", "vestrel.Input1 at /vestrel/Input");
    return true;
}

} // namespace

void runDoctor() {
    Report report;
    // Kept for the whole run, as debugInfo() below uses it again long after the first checks.
    const Bus bus = sessionBus(report);
    std::string daemon;
    std::string holder;
    bool addon = false;
    if (bus) {
        addon = busChecks(report, bus.get(), daemon);
        // Asked before fieldCheck() takes the name for doctor itself, so a holder found here is
        // another program.
        holder = BusClient::nameOwner(bus.get(), ownerName);
        if (holder.empty()) {
            report.ok(ownerName, "free: a companion can take it");
        } else {
            // A companion at work is a normal state, so it is noted and not counted as wrong.
            report.note(ownerName,
                        "held by " +
                            BusClient::describeConnection(bus.get(), holder) +
                            ", the companion in charge; vestrelctl is refused "
                            "until it ends");
        }
    }
    // A variable set to an empty string counts as absent here, through env().
    const bool x11 = !env("DISPLAY").empty();
    const bool wayland = !env("WAYLAND_DISPLAY").empty();
    // GTK 3 and 4 pick the input-method module that claims the locale:
    // fcitx5's claims every locale, so with it installed and no other
    // module claiming one, GTK uses it unasked.
    imVariable(report, "GTK_IM_MODULE", {"fcitx", "fcitx5"}, "GTK applications",
               "GTK applications use fcitx5's GTK module by themselves where "
               "it is installed (fcitx5-frontend-gtk3, fcitx5-frontend-gtk4) "
               "and no other input method's module is; set it to be sure");
    // Unset is tolerable under Wayland, where the compositor offers another way, and a failure
    // elsewhere, where the null turns it into one.
    imVariable(report, "QT_IM_MODULE", {"fcitx", "fcitx5"}, "Qt applications",
               wayland ? "Qt applications reach fcitx5 only through the "
                         "compositor"
                       : nullptr);
    // Depends on X11 and not on the absence of Wayland: in a session with both displays, a missing
    // XMODIFIERS fails although a missing QT_IM_MODULE is just noted.
    imVariable(report, "XMODIFIERS", {"@im=fcitx"},
               "X applications using XIM (xterm and the like)",
               x11 ? nullptr
                   : "X applications reach fcitx5 only through the "
                     "compositor");
    if (!x11 && !wayland) {
        report.note("display", "neither DISPLAY nor WAYLAND_DISPLAY is set: no "
                               "graphical session to type into from here");
    }
    // A daemon's name is found only over an open bus, so `bus` cannot be null where it is used
    // here.
    const std::string info = daemon.empty() ? "" : debugInfo(bus.get(), daemon);
    if (!info.empty()) {
        contextsCheck(report, info);
    }
    // Called even when `info` is empty, since the check of the display's socket does not depend on
    // the daemon.
    waylandChecks(report, daemon, info);
    // Without the addon there is nobody to ask about the field, and its absence is already
    // reported, so neither branch runs.
    if (addon && holder.empty()) {
        fieldCheck(report);
    } else if (addon) {
        report.note("focused field",
                    std::string("not checked while another program holds ") +
                        ownerName);
    }
    // Thrown after every check has printed its line. Notes do not count as failures but do count
    // as checks: one failure among nine lines reads "1 of 9 checks found something wrong".
    if (report.failed() > 0) {
        throw Failure(ExitStatus::refused, std::to_string(report.failed()) +
                                               " of " +
                                               std::to_string(report.checks()) +
                                               " checks found something wrong");
    }
}

} // namespace vestrelctl
