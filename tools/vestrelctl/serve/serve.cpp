// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "serve.h"

#include "busclient.h"
#include "exitstatus.h"
#include "format.h"
#include "input.h"
#include "interrupts.h"
#include "jobs.h"
#include "jsonobject.h"
#include "output.h"
#include "rpc.h"
#include "servedjob.h"

#include "inserter.h"

#include <unistd.h>

namespace vestrelctl {
namespace {

// Runs one loop that turns JSON-RPC lines on standard input into bus calls, and sends responses
// and bus signals to standard output. The loop waits in a single place for input, a signal, room
// for output, an interrupt or a deadline. A line passes through readLines(), answer(), respond()
// and call(); a signal passes through tell(). Both paths end in out_, so messages queue in the
// order they were added. A paced Commit leaves a ServedJob in job_, which tell() feeds and clears.
// An interrupt noticed inside a batch is kept in cutBatch_ until interrupted() reports it.
constexpr char invalidArgsName[] = "org.freedesktop.DBus.Error.InvalidArgs";

// The last alternative is fetched with std::get, so a kind of signal added without a branch of its
// own would throw std::bad_variant_access here.
std::string signalNotification(const InputSignal &signal) {
    if (const auto *focus = std::get_if<FocusSignal>(&signal.what)) {
        return notification("Focus", JsonObject()
                                         .number("number", focus->focus)
                                         .boolean("live", focus->live)
                                         .text());
    }
    if (const auto *shown = std::get_if<KeysShownSignal>(&signal.what)) {
        return notification("KeysShown",
                            JsonObject().number("number", shown->focus).text());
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

// A batch cut short by an interrupt: how many of its requests were made.
struct CutBatch {
    // Requests handled before the interrupt was noticed, those answered with an error included:
    // noticed ahead of index 3 in a batch of 10, this is 3.
    size_t made = 0;
    size_t total = 0;
};

class Server {
public:
    // Lent to a type or typer run meanwhile, and back before the next
    // request goes to the addon.
    Server() { client_.ownName(BusClient::Turn::lasting, &interrupts_); }

    // At the end of the input a running job is still seen through, so
    // that its caller gets every Committed, and every line is written.
    void run() {
        LineReader reader(STDIN_FILENO, longestLine);
        bool open = true;
        std::optional<std::chrono::steady_clock::time_point> jobDeadline;
        // Three things keep the loop alive on their own: input still to come, a job still to end,
        // and messages still to write.
        while (open || job_ || out_.waiting()) {
            // Set once, when the loop first finds the input ended with a job running. Later
            // signals do not push it back, so jobWaitLimit bounds the whole remaining wait.
            if (!open && job_ && !jobDeadline) {
                jobDeadline = std::chrono::steady_clock::now() + jobWaitLimit;
            }
            // While output is backed up no more input is taken, so a client that does not read its
            // responses cannot make the queue grow by sending further requests.
            const int input = open && !out_.backedUp() ? STDIN_FILENO : -1;
            const auto wait = client_.next(job_ ? jobDeadline : std::nullopt,
                                           &interrupts_, input, out_.pollFd());
            switch (wait.end) {
            case BusClient::WaitEnd::signal:
                tell(*wait.signal);
                break;
            case BusClient::WaitEnd::interrupted:
                interrupted();
                return;
            case BusClient::WaitEnd::output:
                out_.flush();
                break;
            case BusClient::WaitEnd::input:
                open = readLines(reader);
                break;
            case BusClient::WaitEnd::deadline:
                // job_ is set here, since a deadline is passed to the wait only while there is a
                // job.
                throw noEndInTime(job_->id());
            }
        }
    }

private:
    // Answers the lines that have come; false at the end of the input.
    bool readLines(LineReader &reader) {
        // One fill may bring several lines or only part of one, hence the loop over next() below.
        // At the end of the input the loop still runs, so lines already buffered are answered
        // before false is returned.
        const bool open = reader.fill();
        if (!open && !reader.error().empty()) {
            throw Failure(ExitStatus::invalidArgs,
                          "cannot read standard input: " + reader.error());
        }
        // What is left of the input after an interrupt stays unread.
        while (!client_.interruptCame(interrupts_)) {
            const auto line = reader.next();
            if (!line) {
                break;
            }
            answer(*line);
        }
        return open;
    }

    void tell(const InputSignal &signal) {
        // Signals that do not belong to the running job go out unchanged. One that does is
        // rewritten by the job, which may tell the client something else, or nothing yet.
        if (!job_ || !job_->follows(signal)) {
            out_.add(signalNotification(signal));
            return;
        }
        // The client keeps the first job id and counts over the whole text. If job 7 was cut after
        // 30 of 100 and goes on as job 9, a Committed for 9 with 20 of 70 is told as job 7 with 50
        // of 100.
        job_->follow(std::get<CommittedSignal>(signal.what),
                     [this](const InputSignal &told) {
                         out_.add(signalNotification(told));
                     });
        // Cleared only after follow() has returned, because the callback above runs while the
        // job's own method is still executing.
        if (job_->ended()) {
            job_.reset();
        }
    }

    // A request waits while a lent name has cut the running job, until
    // the job goes on: nothing it writes may come between the job's
    // pieces, and a Commit meanwhile is busy as during any job.
    void awaitCutJob() {
        // Taken once for the whole wait, so unrelated signals arriving meanwhile do not extend it.
        const auto deadline = std::chrono::steady_clock::now() + jobWaitLimit;
        // job_ is tested each time round, as tell() clears it when the job ends instead of going
        // on.
        while (job_ && job_->cutPending()) {
            const auto wait = client_.next(deadline, &interrupts_);
            if (wait.end == BusClient::WaitEnd::deadline) {
                throw noEndInTime(job_->id());
            }
            if (wait.end == BusClient::WaitEnd::interrupted) {
                throw interruptedDuring(job_->id());
            }
            // This wait is given neither input nor output to watch, so what remains after the two
            // checks is a signal.
            tell(*wait.signal);
        }
    }

    // Ends quietly when nothing was lost; otherwise says how far it got.
    void interrupted() {
        std::vector<std::string> lost;
        if (cutBatch_) {
            lost.push_back("made " + std::to_string(cutBatch_->made) +
                           " of the " + std::to_string(cutBatch_->total) +
                           " requests of a batch");
        }
        if (job_) {
            lost.push_back(endsOnLeaving(job_->id()));
        }
        // Flushed before counting, so that only messages standard output did not take are reported
        // as lost.
        out_.flush();
        if (out_.waiting() > 0) {
            lost.push_back(std::to_string(out_.waiting()) +
                           " messages not written: standard output takes no "
                           "more");
        }
        if (lost.empty()) {
            return;
        }
        std::string message = "interrupted";
        for (const auto &part : lost) {
            message += "; " + part;
        }
        throw Failure(ExitStatus::interrupted, message);
    }

    void answer(const Line &line) {
        // The id of a skipped line is unknown, so the error goes out under "null" and reading goes
        // on with the next line.
        if (line.overlong) {
            out_.add(errorResponse("null", {rpcCode::invalidRequest,
                                            "a line longer than " +
                                                std::to_string(longestLine) +
                                                " bytes, skipped",
                                            ""}));
            return;
        }
        if (line.text.find_first_not_of(" \t\r") == std::string::npos) {
            return;
        }
        const RpcLine decoded = decodeLine(line.text);
        // Comes after decoding but before the first call, so no request of this line reaches the
        // addon while the job is cut.
        awaitCutJob();
        std::vector<std::string> responses;
        for (size_t i = 0; i < decoded.requests.size(); ++i) {
            const RpcRequest &request = decoded.requests[i];
            // Checked between the requests, so that a large batch does not
            // hold an interrupt up; the rest get their answer all the same.
            if (i > 0 && !cutBatch_ && client_.interruptCame(interrupts_)) {
                // Set once and never cleared: a second assignment would raise the count with every
                // request refused after the interrupt.
                cutBatch_ = CutBatch{i, decoded.requests.size()};
            }
            // Only the chosen branch is evaluated, so after an interrupt respond() is not entered
            // and no bus call is made for the rest.
            std::string response =
                cutBatch_ ? errorResponse(request.id.value_or("null"),
                                          {rpcCode::busError,
                                           "not made: vestrelctl was "
                                           "interrupted",
                                           ""})
                          : respond(request);
            if (request.id) {
                responses.push_back(std::move(response));
            }
        }
        // A line of notifications alone gets no output at all, not even an empty array for a
        // batch.
        if (responses.empty()) {
            return;
        }
        if (!decoded.batch) {
            out_.add(responses.front());
            return;
        }
        std::string batch = "[";
        for (size_t i = 0; i < responses.size(); ++i) {
            batch += (i ? "," : "") + responses[i];
        }
        out_.add(batch + "]");
    }

    // The response to `request`, made whether or not it is sent: a
    // notification's call is made all the same.
    std::string respond(const RpcRequest &request) {
        const std::string id = request.id.value_or("null");
        // Exactly one path is taken: a request without an error must carry a call, which is
        // dereferenced unchecked below.
        if (request.error) {
            return errorResponse(id, *request.error);
        }
        try {
            return resultResponse(id, call(*request.call));
        } catch (const Failure &failure) {
            // The addon's own words where it gave some, e.g. "пустой текст".
            const bool invalid = failure.errorName == invalidArgsName;
            // Only Failure becomes a response, and serving continues after it. The addon's
            // InvalidArgs is reported like a parameter error found while decoding; other failures
            // get busError, with what() standing in when the addon gave no message.
            return errorResponse(
                id, {invalid ? rpcCode::invalidParams : rpcCode::busError,
                     failure.errorMessage.empty() ? failure.what()
                                                  : failure.errorMessage,
                     failure.errorName});
        }
    }

    int32_t focus(const RpcCall &call) {
        // Presence decides, not value: an explicit 0 is passed on as it is, and the addon is asked
        // only when the number was left out.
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
            // Asked every time: the kinds tell whether "delivered" may be
            // told.
            const ContextReply context = client_.context();
            const int32_t number = call.number.value_or(context.focus);
            const CommitReply reply =
                client_.commit(number, call.text, call.chunk, call.pauseMs);
            // Only a paced reply leaves work to follow. tell() is not called between here and the
            // response being queued, so the client learns the job id before any Committed that
            // carries it.
            if (reply.code == vestrel::commitPaced) {
                job_.emplace(client_, reply.job, number, call.text, call.chunk,
                             call.pauseMs);
            }
            JsonObject result;
            result.number("code", reply.code).number("job", reply.job);
            // When the count may not be told, the member is left out altogether, so a client can
            // tell "unknown" from 0.
            if (lengthsTold(context, number, reply.code)) {
                result.number("delivered", reply.delivered);
            }
            return result.text();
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
        // Each RpcMethod returns from the switch, so this is reached only by a value outside the
        // enumeration.
        return codeResult(0);
    }

    static std::string codeResult(int32_t code) {
        return JsonObject().number("code", code).text();
    }

    BusClient client_;
    Interrupts interrupts_;
    LineWriter out_{STDOUT_FILENO, "responses"};
    // Holds a reference to client_, so it must stay declared after it: members are destroyed in
    // reverse order, and the job has to go first.
    std::optional<ServedJob> job_;
    std::optional<CutBatch> cutBatch_;
};

} // namespace

// The name is requested in the constructor, before run() reads the first line.
void runServe() {
    Server().run();
}

} // namespace vestrelctl
