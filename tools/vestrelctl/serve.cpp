// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "serve.h"

#include "busclient.h"
#include "exitstatus.h"
#include "input.h"
#include "interrupts.h"
#include "jobs.h"
#include "jsonobject.h"
#include "rpc.h"

#include "inserter.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace vestrelctl {
namespace {

// A Commit text may be 1 MiB; written as \u escapes it takes up to six
// times that. A longer line is answered, not read into memory.
constexpr size_t longestLine = 8 * 1024 * 1024;

// respond() compares this with the error name of a Failure to tell bad arguments from other bus
// errors.
constexpr char invalidArgsName[] = "org.freedesktop.DBus.Error.InvalidArgs";

// Writes the text and its newline from one buffer, looping because write() may take only part of
// it. It returns once the whole line is written, or throws Failure.
void writeLine(const std::string &text) {
    const std::string line = text + "\n";
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n =
            write(STDOUT_FILENO, line.data() + done, line.size() - done);
        // A signal arrived before any byte was taken, so `done` still holds and the same bytes are
        // tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw Failure(ExitStatus::busFailure,
                          std::string("cannot write to standard output (") +
                              std::strerror(errno) +
                              "): nobody reads the responses any more");
        }
        done += n;
    }
}

// Focus is tried first; what is left must be a CommittedSignal, as std::get throws
// std::bad_variant_access for anything else.
std::string signalNotification(const InputSignal &signal) {
    if (const auto *focus = std::get_if<FocusSignal>(&signal.what)) {
        return notification("Focus", JsonObject()
                                         .number("number", focus->focus)
                                         .boolean("live", focus->live)
                                         .text());
    }
    const auto &committed = std::get<CommittedSignal>(signal.what);
    return notification("Committed",
                        JsonObject()
                            .number("job", committed.job)
                            .number("code", committed.status)
                            .number("delivered", committed.delivered)
                            .number("total", committed.total)
                            .text());
}

// Answers requests and passes on signals from one loop, so a response and a notification are never
// mixed within a line. A paced commit sets runningJob_, its last Committed clears it, and the ways
// out of the loop look at it to decide whether a job still needs attention.
class Server {
public:
    // Lent to a type or typer run meanwhile, and back before the next
    // request goes to the addon.
    Server() { client_.ownName(BusClient::Turn::lasting, &interrupts_); }

    void run() {
        LineReader reader(STDIN_FILENO, longestLine);
        bool open = true;
        while (open) {
            const auto wait =
                client_.next(std::nullopt, &interrupts_, STDIN_FILENO);
            if (wait.end == BusClient::WaitEnd::signal) {
                tell(*wait.signal);
            } else if (wait.end == BusClient::WaitEnd::interrupted) {
                interrupted();
                return;
            } else if (wait.end == BusClient::WaitEnd::input) {
                open = reader.fill();
                // One fill may bring several lines or none, so the reader is drained before the
                // next wait. This also answers the lines that came with the end of the input.
                while (const auto line = reader.next()) {
                    answer(*line);
                }
                // Checked after the drain, so lines read before the error still get their answers.
                if (!open && !reader.error().empty()) {
                    throw Failure(ExitStatus::invalidArgs,
                                  "cannot read standard input: " +
                                      reader.error());
                }
            }
        }
        // Reached only when the input ended without an error; an interrupt leaves run() earlier.
        finishJob();
    }

private:
    void tell(const InputSignal &signal) {
        const auto *committed = std::get_if<CommittedSignal>(&signal.what);
        // A commitPaced status is a step of a job still going on; another status ends it. Signals
        // about other jobs are written too, but leave runningJob_ alone.
        if (committed && runningJob_ && committed->job == *runningJob_ &&
            committed->status != vestrel::commitPaced) {
            runningJob_.reset();
        }
        writeLine(signalNotification(signal));
    }

    void interrupted() {
        // With a job running, the interrupt leaves run() as an exception that names the job;
        // otherwise run() returns normally.
        if (runningJob_) {
            throw interruptedDuring(*runningJob_);
        }
    }

    // At the end of the input a running job is still seen through, so
    // that its caller gets every Committed.
    void finishJob() {
        if (!runningJob_) {
            return;
        }
        const int32_t job = *runningJob_;
        // The callback gets a bare CommittedSignal, while signalNotification() takes an
        // InputSignal, so the present time fills the other field. That time does not appear in the
        // notification.
        awaitJob(client_, interrupts_, job, [this](const CommittedSignal &c) {
            writeLine(
                signalNotification({std::chrono::system_clock::now(), c}));
        });
        runningJob_.reset();
    }

    void answer(const Line &line) {
        // Nothing of such a line is decoded, so its id is unknown and the answer carries null.
        if (line.overlong) {
            writeLine(errorResponse("null", {rpcCode::invalidRequest,
                                             "a line longer than " +
                                                 std::to_string(longestLine) +
                                                 " bytes, skipped",
                                             ""}));
            return;
        }
        // Blank lines get no answer, including one that holds only the carriage return of a CRLF
        // ending.
        if (line.text.find_first_not_of(" \t\r") == std::string::npos) {
            return;
        }
        const RpcLine decoded = decodeLine(line.text);
        std::vector<std::string> responses;
        // Requests of a batch are carried out one after another in the order written, and the
        // responses keep that order. Those without an id run too, but their response is dropped.
        for (const auto &request : decoded.requests) {
            std::string response = respond(request);
            if (request.id) {
                responses.push_back(std::move(response));
            }
        }
        // Happens when the line held only notifications; a batch of them gets no empty array.
        if (responses.empty()) {
            return;
        }
        // Outside a batch decodeLine() gives exactly one request, so front() is the whole answer.
        if (!decoded.batch) {
            writeLine(responses.front());
            return;
        }
        // A batch is answered by an array even when one response is left, e.g. [{...}].
        std::string batch = "[";
        for (size_t i = 0; i < responses.size(); ++i) {
            batch += (i ? "," : "") + responses[i];
        }
        writeLine(batch + "]");
    }

    // The response to `request`, made whether or not it is sent: a
    // notification's call is made all the same.
    std::string respond(const RpcRequest &request) {
        const std::string id = request.id.value_or("null");
        // decodeRequest() sets either the error or the call, so past this test the call can be
        // dereferenced.
        if (request.error) {
            return errorResponse(id, *request.error);
        }
        // A Failure from the call becomes an error response and the loop goes on. Failures of
        // writeLine() arise outside this block and end run().
        try {
            return resultResponse(id, call(*request.call));
        } catch (const Failure &failure) {
            // The addon's own words where it gave some, e.g. "пустой текст".
            const bool invalid = failure.errorName == invalidArgsName;
            return errorResponse(
                id, {invalid ? rpcCode::invalidParams : rpcCode::busError,
                     failure.errorMessage.empty() ? failure.what()
                                                  : failure.errorMessage,
                     failure.errorName});
        }
    }

    // Without a number in the request the focus is asked of the addon first, at the cost of one
    // more call.
    int32_t focus(const RpcCall &call) {
        return call.number ? *call.number : client_.context().focus;
    }

    std::string call(const RpcCall &call) {
        switch (call.method) {
        case RpcMethod::context: {
            const ContextReply reply = client_.context();
            return JsonObject()
                .number("number", reply.focus)
                .boolean("reachable", reply.reachable)
                .strings("kinds", reply.kinds)
                .string("program", reply.program)
                .string("frontend", reply.frontend)
                .string("position", reply.position)
                .text();
        }
        case RpcMethod::around: {
            const AroundReply reply = client_.around();
            return JsonObject()
                .number("number", reply.focus)
                .string("before", reply.before)
                .string("after", reply.after)
                .text();
        }
        case RpcMethod::commit: {
            const CommitReply reply = client_.commit(focus(call), call.text,
                                                     call.chunk, call.pauseMs);
            // Remembered so that tell() can match the job's signals. tell() runs only from run(),
            // after answer() has returned, so a response naming the job is written before those
            // notifications. A later paced commit replaces the number.
            if (reply.code == vestrel::commitPaced) {
                runningJob_ = reply.job;
            }
            return JsonObject()
                .number("code", reply.code)
                .number("job", reply.job)
                .number("delivered", reply.delivered)
                .text();
        }
        case RpcMethod::undoCheck:
            return codeResult(client_.undoCheck(focus(call)));
        case RpcMethod::undo:
            return codeResult(
                client_.undo(focus(call), call.inserted, call.replacement));
        case RpcMethod::cue:
            return codeResult(client_.cue(call.up, call.pre, call.down));
        case RpcMethod::cueOff:
            return codeResult(client_.cueOff());
        case RpcMethod::key: {
            const KeyReply reply = client_.key(focus(call), call.keys);
            return JsonObject()
                .number("code", reply.code)
                .number("sent", reply.sent)
                .text();
        }
        }
        // Every case above returns, so only a method value without a case gets here.
        return codeResult(0);
    }

    // The result of methods that report nothing but a code, e.g. {"code":0}.
    static std::string codeResult(int32_t code) {
        return JsonObject().number("code", code).text();
    }

    BusClient client_;
    Interrupts interrupts_;
    // The job of the latest paced commit until its final Committed is seen; empty when none is
    // awaited.
    std::optional<int32_t> runningJob_;
};

} // namespace

void runServe() {
    // A closed standard output shows as EPIPE from write().
    std::signal(SIGPIPE, SIG_IGN);
    // Runs after SIGPIPE is ignored, since the first write may already meet a closed pipe. A
    // Failure passes through to the caller.
    Server().run();
}

} // namespace vestrelctl
