// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "commands.h"

#include "busclient.h"
#include "codes.h"
#include "dbusstring.h"
#include "doctor.h"
#include "exitstatus.h"
#include "format.h"
#include "input.h"
#include "interrupts.h"
#include "jobs.h"
#include "output.h"
#include "progressbar.h"
#include "serve.h"
#include "typing.h"

#include "cuer.h"
#include "inserter.h"
#include "utf8.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace vestrelctl {
namespace {

using Clock = std::chrono::steady_clock;

// Writes by length, not as a C string, and flushes at once, so that the answer is out before the
// caller throws a Failure or starts to wait, as holdName() does.
void print(const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Goes to stderr, so that stdout carries nothing but the formatted results, with or without JSON.
void note(const std::string &text) {
    std::fprintf(stderr, "vestrelctl: %s\n", text.c_str());
}

// Ends the command with the refused status. Callers print the addon's answer first, since nothing
// after this call runs. `what` opens the message: "undo refused" with code 3 gives "undo refused:
// MEANING (code 3)".
[[noreturn]] void refuse(const std::string &what, int32_t code,
                         const char *meaning) {
    throw Failure(ExitStatus::refused, what + ": " + meaning + " (code " +
                                           std::to_string(code) + ")");
}

// `what` names the argument in the message, and the offset counts bytes from 0: a NUL after a
// single letter is reported as byte 1. An empty text passes.
void checkText(const char *what, const std::string &text) {
    if (const auto bad = firstBadByte(text)) {
        throw Failure(ExitStatus::invalidArgs,
                      std::string(what) +
                          " cannot be sent as a D-Bus string: byte " +
                          std::to_string(*bad) +
                          " is a NUL, not valid UTF-8, or a noncharacter");
    }
}

// A focus number given by the user spares the question to the addon; otherwise the number is the
// one it reports at this moment.
int32_t focusFor(const Options &options, BusClient &client) {
    return options.focus ? *options.focus : client.context().focus;
}

// Follows a paced job through its Committed signals to its end.
void followJob(BusClient &client, Interrupts &interrupts,
               CommitOutcome &outcome) {
    // The bar starts from what the reply already counted as delivered, not from zero.
    ProgressBar bar(stderr);
    bar.show(outcome.delivered, outcome.total);
    // The callback writes into the caller's outcome, so commit() prints the last progress that was
    // signalled, even for a job that ended early.
    const CommittedSignal end =
        awaitJob(client, interrupts, outcome.reply.job,
                 [&](const CommittedSignal &committed) {
                     outcome.delivered = committed.delivered;
                     outcome.total = committed.total;
                     bar.show(committed.delivered, committed.total);
                 });
    // commit() tells from this status whether the job succeeded; it stays out of the reply's code,
    // which still says paced.
    outcome.status = end.status;
}

// Asks for the context, sends the text, follows the job if it is paced, prints the outcome and
// throws last, so that a refusal or a broken-off job still leaves its full answer on stdout.
void commit(const Options &options, BusClient &client,
            const std::string &text) {
    // Asked even with --focus: the kinds tell whether lengths may be shown.
    const ContextReply context = client.context();
    const int32_t focus = options.focus.value_or(context.focus);
    // Caught from before the call, so that Ctrl-C never cuts a bar short.
    Interrupts interrupts;
    CommitOutcome outcome;
    outcome.reply = client.commit(focus, text, options.chunk, options.pauseMs);
    outcome.lengthsTold = lengthsTold(context, focus, outcome.reply.code);
    outcome.delivered = outcome.reply.delivered;
    // Set here for a commit that ends with the reply; for a paced job the signals overwrite it in
    // followJob().
    outcome.total =
        static_cast<int32_t>(vestrel::Utf8Reader(text).skip(text.size()));
    if (outcome.reply.code == vestrel::commitPaced) {
        followJob(client, interrupts, outcome);
    }
    print(formatCommit(outcome, options.json));
    const int32_t code = outcome.reply.code;
    // Done and paced both mean that the addon took the text; any other code is a refusal.
    if (code != vestrel::commitDone && code != vestrel::commitPaced) {
        refuse("commit refused", code, commitCodeMeaning(code));
    }
    // In this function a status comes from followJob() alone. A paced job can be accepted and
    // still end badly, which the reply's code cannot tell.
    if (outcome.status && *outcome.status != vestrel::commitDone) {
        throw Failure(ExitStatus::refused,
                      "job " + std::to_string(outcome.reply.job) + " " +
                          jobStatusMeaning(*outcome.status) + " (status " +
                          std::to_string(*outcome.status) + ")");
    }
}

// The focus number is printed with the verdict, so that a caller who gave none learns which one
// was asked about.
void undoCheck(const Options &options, BusClient &client) {
    const int32_t focus = focusFor(options, client);
    const int32_t code = client.undoCheck(focus);
    print(formatUndoCheck(focus, code, options.json));
    if (code != vestrel::undoOk) {
        refuse("not undoable", code, undoCheckCodeMeaning(code));
    }
}

// Sends both the text expected to be there and its replacement; the code that comes back is
// printed before a refusal turns into a Failure.
void undo(const Options &options, BusClient &client) {
    const int32_t focus = focusFor(options, client);
    const int32_t code =
        client.undo(focus, options.inserted, options.replacement);
    print(formatUndo(focus, code, options.json));
    if (code != vestrel::undoOk) {
        refuse("undo refused", code, undoCodeMeaning(code));
    }
}

// The addon takes the cue down as soon as the name changes hands.
void holdName(BusClient &client, int32_t holdMs) {
    // Zero means no hold: cue() returns at once and the command ends.
    if (holdMs == 0) {
        return;
    }
    Interrupts interrupts;
    note("holding vestrel.Vestrel for " + std::to_string(holdMs) +
         " ms so that the cue stays up (Ctrl-C ends it)");
    // Fixed once, before the loop, so that incoming signals do not prolong the hold: with 3000 ms,
    // a signal after 1000 leaves 2000 to wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(holdMs);
    // Signals are read and dropped. Whatever else ends a wait, the deadline or Ctrl-C, ends the
    // hold, and the command still succeeds.
    while (client.next(deadline, &interrupts).end ==
           BusClient::WaitEnd::signal) {
    }
}

void cue(const Options &options, BusClient &client) {
    const int32_t code = client.cue(options.up, options.pre, options.down);
    print(formatCue(code, options.json));
    if (code != vestrel::cueShown) {
        refuse("no cue", code, cueCodeMeaning(code));
    }
    // Reached only with a cue on screen, since refuse() does not return.
    holdName(client, options.holdMs);
}

// In one call, or one chord a call with the delay between; the first
// refusal ends it. No chord at all is the addon's to refuse.
void key(const Options &options, BusClient &client) {
    const int32_t focus = focusFor(options, client);
    // What was asked for, printed beside `sent` so that a partial run shows as such.
    const auto chords = static_cast<int32_t>(options.chords.size());
    KeyReply reply;
    int32_t sent = 0;
    // A delay needs at least two chords to stand between, so a lone chord takes this way too. The
    // chords are joined by single spaces, "a" and "b" becoming "a b"; without any, an empty string
    // is sent.
    if (options.delayMs == 0 || chords < 2) {
        std::string keys;
        for (const auto &chord : options.chords) {
            keys += (keys.empty() ? "" : " ") + chord;
        }
        reply = client.key(focus, keys);
        sent = reply.sent;
    } else {
        for (const auto &chord : options.chords) {
            // Nothing is sent yet before the first chord, so it goes out without a delay: three
            // chords 50 ms apart sleep 100 ms in total.
            if (sent > 0) {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(options.delayMs));
            }
            reply = client.key(focus, chord);
            // Leaves before the sum is raised, so `sent` counts the calls that went through, while
            // `reply` keeps the refusing code for the lines below. If the second of three chords
            // is refused, the third is never tried.
            if (reply.code != vestrel::keySent) {
                break;
            }
            sent += reply.sent;
        }
    }
    print(formatKey(focus, reply.code, sent, chords, options.json));
    if (reply.code != vestrel::keySent) {
        refuse("keys refused", reply.code, keyCodeMeaning(reply.code));
    }
}

// Stops listening after its count or its time, then writes what is left;
// an interrupt ends it at once, saying what it could not write.
void watch(const Options &options, BusClient &client) {
    // Proves the addon is there and takes this owner before any wait.
    client.context();
    Interrupts interrupts;
    LineWriter out(STDOUT_FILENO, "signals");
    note("watching the signals of vestrel.Input1 (Ctrl-C stops)");
    // Stays empty without a duration, and the wait then has no time limit.
    std::optional<Clock::time_point> deadline;
    if (options.durationMs) {
        deadline =
            Clock::now() + std::chrono::milliseconds(*options.durationMs);
    }
    int32_t seen = 0;
    // While true, signals are collected; once false, the loop goes on just to empty the writer.
    bool listening = true;
    while (listening || out.waiting() > 0) {
        // The deadline is dropped once listening is over: it has passed or no longer matters, and
        // a slow reader of stdout may take its time over the remaining lines. Ctrl-C still ends
        // the wait.
        const auto wait = client.next(listening ? deadline : std::nullopt,
                                      &interrupts, -1, out.pollFd());
        switch (wait.end) {
        case BusClient::WaitEnd::signal:
            // Signals that arrive while the rest is being written are past the count or the time,
            // and are dropped.
            if (listening) {
                // The writer adds the newline that ends a formatted line.
                std::string line = formatSignal(*wait.signal, options.json);
                line.pop_back();
                out.add(std::move(line));
                // With a count of 2, the first signal makes `seen` 1 and listening goes on; the
                // second makes it 2 and listening stops. Without a count, `seen` is not touched.
                listening = !options.count || ++seen < *options.count;
            }
            break;
        case BusClient::WaitEnd::output:
            out.flush();
            break;
        case BusClient::WaitEnd::interrupted:
            // One last attempt, so that the number reported below covers just the lines that could
            // not be written.
            out.flush();
            if (out.waiting() > 0) {
                throw Failure(ExitStatus::interrupted,
                              "interrupted; " + std::to_string(out.waiting()) +
                                  " signals not written: standard output "
                                  "takes no more");
            }
            return;
        case BusClient::WaitEnd::deadline:
        case BusClient::WaitEnd::input:
            // Does not leave the loop: its condition does, as soon as no line is waiting.
            listening = false;
            break;
        }
    }
}

} // namespace

// Commands in the first switch run on their own and return before any client is made here. For the
// others, the texts are read and checked first, then one client serves the whole command.
void runCommand(const Options &options) {
    switch (options.command) {
    case Command::type:
        return runType(options);
    case Command::serve:
        return runServe();
    case Command::doctor:
        return runDoctor();
    default:
        break;
    }
    std::string text;
    if (options.command == Command::commit) {
        // Without a TEXT argument, standard input is read to its end before the bus is touched, so
        // a slow pipe does not keep the name occupied.
        text = options.text ? *options.text : readFile("-");
        checkText(options.text ? "TEXT" : "standard input", text);
    }
    // Checked whatever the command is, as an empty text passes; an unsendable one is thus reported
    // by its name before any bus call.
    checkText("INSERTED", options.inserted);
    checkText("REPLACEMENT", options.replacement);
    checkText("UP", options.up);
    checkText("PRE", options.pre);
    checkText("DOWN", options.down);

    BusClient client;
    // Taken before the command's own calls. The client lives until this function ends, which is
    // why holdName() has to wait inside cue().
    client.ownName();
    switch (options.command) {
    case Command::context:
        print(formatContext(client.context(), options.json));
        break;
    case Command::around:
        print(formatAround(client.around(), options.json));
        break;
    case Command::commit:
        commit(options, client, text);
        break;
    case Command::undoCheck:
        undoCheck(options, client);
        break;
    case Command::undo:
        undo(options, client);
        break;
    case Command::cue:
        cue(options, client);
        break;
    case Command::cueOff:
        print(formatCueOff(client.cueOff(), options.json));
        break;
    case Command::key:
        key(options, client);
        break;
    case Command::watch:
        watch(options, client);
        break;
    // Type, serve and doctor have already returned above.
    default:
        break;
    }
}

} // namespace vestrelctl
