// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "typing.h"

#include "busclient.h"
#include "codes.h"
#include "dbusstring.h"
#include "exitstatus.h"
#include "format.h"
#include "input.h"
#include "interrupts.h"
#include "jobs.h"
#include "lending.h"
#include "typeplan.h"

#include "inserter.h"

#include <cstdio>
#include <optional>

#include <unistd.h>

namespace vestrelctl {
namespace {

// Types text into the focused field through Commit requests and keeps count of how much arrived.
// runType takes either one whole text or, through typeLines, lines as they come in; both own the
// bus name first and then call typeText, which has deliver send the pieces of typePieces one after
// another. The Typed record carries the outcome: an empty `stop` means the text arrived whole,
// otherwise it holds the reason the addon gave. Failures of the bus and interrupts travel as
// Failure exceptions instead.
std::string howFar(const Typed &typed) {
    return typed.soFar() + ", then stopped: " + typed.stop;
}

// Every piece goes under the focus number the text started with, so the
// first focus change ends the text; only a stale number before anything
// arrived is taken as the race it is and asked again, once. A paced job
// that stopped because a lasting turn lent the name meanwhile goes on with
// what it had not delivered, under its own number (`cutUnder`): a focus
// that moved while the name was lent ends it as any focus change does.
void deliver(BusClient &client, Interrupts &interrupts, const std::string &text,
             int32_t pauseMs, Typed &typed,
             const std::optional<ContextReply> &cutUnder = std::nullopt) {
    // Resumed, the code points delivered already are left out.
    const uint64_t base = typed.delivered;
    const std::string rest =
        base == 0 ? std::string() : undelivered(text, base);
    // Binds to whichever string applies without a copy; the pieces' offsets below count within
    // this one, not within `text`.
    const std::string &todo = base == 0 ? text : rest;
    const auto pieces = typePieces(todo, pauseMs);
    // Only the first call sees the whole text; on a resumed one the pieces cover just the rest,
    // and their sum would be too small a total.
    if (base == 0) {
        typed.total =
            pieces.empty() ? 0 : pieces.back().before + pieces.back().length;
    }
    ContextReply context = cutUnder ? *cutUnder : client.context();
    typed.secret = typed.secret || secretKinds(context.kinds);
    // A resumed text has had its start already, so a stale number then ends it instead of moving
    // it to another field.
    bool askedAgain = cutUnder.has_value();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto &piece = pieces[i];
        if (i > 0 && pauseMs > 0) {
            // Between two jobs, so that their characters keep the pace.
            pauseFor(client, interrupts, pauseMs);
        }
        // A text of one piece goes as it stands, not copied.
        std::string part;
        if (pieces.size() > 1) {
            part = todo.substr(piece.from, piece.to - piece.from);
        }
        // Set up before the commit, so that the name being lent at any moment of the job falls
        // within its watch.
        const LendingWatch lending(client);
        const CommitReply reply =
            client.commit(context.focus, pieces.size() > 1 ? part : todo,
                          pauseMs > 0 ? 1 : 0, pauseMs);
        // Once something has arrived, a stale number falls through to the refusal below and ends
        // the text.
        if (reply.code == vestrel::commitStaleFocus &&
            typed.delivered == base && !askedAgain) {
            askedAgain = true;
            context = client.context();
            typed.secret = typed.secret || secretKinds(context.kinds);
            // Cancels the loop's increment so that the same piece goes again; at 0 the unsigned
            // index wraps and the increment brings it back to 0.
            --i;
            continue;
        }
        if (reply.code == vestrel::commitPaced) {
            // Kept up to date, so that an interrupt can say how far it got.
            typed.delivered = base + piece.before + reply.delivered;
            const CommittedSignal end =
                awaitJob(client, interrupts, reply.job,
                         [&](const CommittedSignal &committed) {
                             // The addon counts within its job, so what came before is added:
                             // resumed at 10, with 400 code points in earlier pieces and 25 of
                             // this one, 435 have arrived.
                             typed.delivered =
                                 base + piece.before + committed.delivered;
                         });
            if (lending.cut(end)) {
                // The new call takes typed.delivered as its base and plans the remainder afresh,
                // so this loop must not go on with its own pieces.
                return deliver(client, interrupts, text, pauseMs, typed,
                               context);
            }
            if (end.status != vestrel::commitDone) {
                typed.stop = std::string(jobStatusMeaning(end.status)) +
                             " (job status " + std::to_string(end.status) + ")";
                return;
            }
        } else if (reply.code != vestrel::commitDone) {
            typed.stop = std::string(commitCodeMeaning(reply.code)) +
                         " (code " + std::to_string(reply.code) + ")";
            return;
        }
        // For a piece that went in at once this is the only update of the count.
        typed.delivered = base + piece.before + piece.length;
    }
}

// Why `text` cannot travel to the addon, empty when it can.
std::string unsendable(const std::string &text) {
    const auto bad = firstBadByte(text);
    return bad ? "byte " + std::to_string(*bad) +
                     " is a NUL, not valid UTF-8, or a noncharacter"
               : "";
}

// A file wins over text arguments, and with neither the text is standard input. Arguments are
// joined with nothing between them: "a" and "b" give "ab".
std::string wholeText(const Options &options) {
    if (options.file) {
        return readFile(*options.file);
    }
    if (options.texts.empty()) {
        return readFile("-");
    }
    std::string text;
    for (const auto &piece : options.texts) {
        text += piece == "-" ? readFile("-") : piece;
    }
    return text;
}

// Lines as they arrive, each under the focus number of its own moment: the
// user may move on to another field between two utterances.
void typeLines(const Options &options, int32_t pauseMs) {
    BusClient client;
    Interrupts interrupts;
    client.ownName(BusClient::Turn::lasting, &interrupts);
    const int fd = openInput(options.file.value_or("-"));
    LineReader reader(fd, longestLine);
    uint64_t number = 0;
    uint64_t failed = 0;
    bool anyTyped = false;
    bool open = true;
    while (open) {
        const auto wait = client.next(std::nullopt, &interrupts, fd);
        if (wait.end == BusClient::WaitEnd::interrupted) {
            throw Failure(ExitStatus::interrupted, "interrupted after " +
                                                       std::to_string(number) +
                                                       " lines");
        }
        if (wait.end != BusClient::WaitEnd::input) {
            continue;
        }
        // When the input ends, the loop below still runs once more, so lines already buffered are
        // not lost.
        open = reader.fill();
        if (!open && !reader.error().empty()) {
            throw Failure(ExitStatus::invalidArgs,
                          "cannot read the lines: " + reader.error());
        }
        // One read may bring several lines; all are taken before waiting again, since input
        // already read would not wake the wait.
        while (const auto line = reader.next()) {
            ++number;
            if (line->overlong) {
                ++failed;
                std::fprintf(stderr,
                             "vestrelctl: line %llu is longer than %zu bytes: "
                             "not typed\n",
                             static_cast<unsigned long long>(number),
                             longestLine);
                continue;
            }
            std::string text;
            if (options.join) {
                // An empty line is counted but types nothing, not even the separator.
                if (line->text.empty()) {
                    continue;
                }
                // The separator goes in front of a line, and only once something has arrived:
                // joined by a space, "a" and "b" are sent as "a" and " b", with none left
                // trailing.
                text = (anyTyped ? *options.join : "") + line->text;
            } else {
                // A last line without a newline is typed without one.
                text = line->text + (line->terminated ? "\n" : "");
            }
            const std::string where = "line " + std::to_string(number);
            if (const std::string why = unsendable(text); !why.empty()) {
                ++failed;
                std::fprintf(stderr, "vestrelctl: %s cannot be typed: %s\n",
                             where.c_str(), why.c_str());
                continue;
            }
            // A refusal comes back in `typed` and costs this line only; a Failure is not caught
            // here and ends the whole run.
            const Typed typed = typeText(client, interrupts, text, pauseMs);
            anyTyped = anyTyped || typed.delivered > 0;
            if (!typed.stop.empty()) {
                ++failed;
                std::fprintf(stderr, "vestrelctl: %s: %s\n", where.c_str(),
                             howFar(typed).c_str());
            }
        }
    }
    if (fd != STDIN_FILENO) {
        close(fd);
    }
    if (failed > 0) {
        throw Failure(ExitStatus::refused, std::to_string(failed) + " of " +
                                               std::to_string(number) +
                                               " lines did not arrive whole");
    }
}

} // namespace

void pauseFor(BusClient &client, Interrupts &interrupts, int32_t pauseMs) {
    // A fixed point in time, so that other events waking the wait do not lengthen the pause.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(pauseMs);
    for (;;) {
        const auto end = client.next(deadline, &interrupts).end;
        if (end == BusClient::WaitEnd::deadline) {
            return;
        }
        if (end == BusClient::WaitEnd::interrupted) {
            throw Failure(ExitStatus::interrupted, "interrupted");
        }
    }
}

Typed typeText(BusClient &client, Interrupts &interrupts,
               const std::string &text, int32_t pauseMs) {
    // Declared outside the try block so that the count survives into the handler, which puts it in
    // front of the message and keeps the status and error name.
    Typed typed;
    try {
        deliver(client, interrupts, text, pauseMs, typed);
    } catch (const Failure &failure) {
        throw Failure(failure.status,
                      typed.soFar() + ", then: " + failure.what(),
                      failure.errorName);
    }
    return typed;
}

void runType(const Options &options) {
    // A delay of 0 stays 0 and so brings no notice.
    const int32_t pauseMs = pauseForDelay(options.delayMs);
    if (pauseMs != options.delayMs) {
        std::fprintf(stderr,
                     "vestrelctl: --delay %d is below the addon's shortest "
                     "pause: typing %d ms apart\n",
                     options.delayMs, pauseMs);
    }
    if (options.lines) {
        typeLines(options, pauseMs);
        return;
    }
    // The text is read and checked in full before the name is taken, so slow input does not hold
    // up the turn and a bad byte near the end leaves nothing half typed.
    const std::string text = wholeText(options);
    if (const std::string why = unsendable(text); !why.empty()) {
        throw Failure(ExitStatus::invalidArgs, "the text cannot be typed: " +
                                                   why + "; nothing was typed");
    }
    BusClient client;
    client.ownName(BusClient::Turn::brief);
    // Tested only after ownName, so an empty text still takes its turn on the bus before
    // returning.
    if (text.empty()) {
        return;
    }
    Interrupts interrupts;
    const Typed typed = typeText(client, interrupts, text, pauseMs);
    if (!typed.stop.empty()) {
        throw Failure(ExitStatus::refused, howFar(typed));
    }
}

} // namespace vestrelctl
