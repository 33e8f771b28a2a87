// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The inserter in a world of three fields behind a port that lies: its focus
// answer can be wrong, the surrounding text it hands out stale or made up,
// fields change without a report, the timer fires early or late or for
// nothing, and the clock jumps either way. Whatever happens, text reaches
// only the tracker's live field under the number the request quoted, Undo
// deletes exactly the inserted code points as the port last showed them,
// and every outcome, chunk, signal and summary matches a plain model.
#include "check.h"
#include "fakeports.h"
#include "focustracker.h"
#include "inserter.h"
#include "kinds.h"
#include "palette.h"
#include "reference.h"

#include <algorithm>
#include <optional>

using namespace vestrel;

namespace {

constexpr int fieldCount = 3;
const std::string fieldIds[fieldCount] = {"fa", "fb", "fc"};

// The field in two versions: text, cursor and anchor are the application's own, heard is the copy
// that the port hands out. Edits and commits change the first alone, so the two drift apart until
// a report copies one into the other. Offsets count code points, not bytes.
struct Field {
    std::u32string text; // what the application really holds
    uint32_t cursor = 0;
    uint32_t anchor = 0;
    testing::FieldText heard; // what the framework last heard of it
    bool undoApp = false;
    uint32_t kinds = 0;
    bool disabled = false;

    testing::FieldText truth() const {
        return {true, reference::encode(text), cursor, anchor};
    }
};

// Gives -1 for an id that is not in the table; writing() rejects such an id before a write uses
// the result as an index.
int fieldIndex(const std::string &id) {
    const auto *it = std::find(fieldIds, fieldIds + fieldCount, id);
    return it == fieldIds + fieldCount ? -1 : int(it - fieldIds);
}

// Flattens a report into one line, so that what the inserter did and what the model expects can be
// compared as two lists of strings, order included. A value left out here would go unchecked.
std::string summary(const CommitReport &r) {
    return "report " + std::to_string(r.number) + " " + std::to_string(r.job) +
           " " + std::to_string(r.code) + " " + std::to_string(r.secret) +
           std::to_string(r.invalidArgs) + " " + std::to_string(r.delivered) +
           "/" + std::to_string(r.total) + " " + std::to_string(r.chunksDone) +
           "/" + std::to_string(r.chunksTotal) + " late " +
           std::to_string(r.maxLateUs);
}

std::string committed(int32_t job, int32_t status, int32_t delivered,
                      int32_t total) {
    return "committed " + std::to_string(job) + " " + std::to_string(status) +
           " " + std::to_string(delivered) + " " + std::to_string(total);
}

// The world as the inserter sees it. Its overrides serve the inserter and record what it does in
// effects; the model reads the same state through focusAnswer(), heard(), the fields and the
// clock, which leave no record.
class LyingPort : public Port {
public:
    explicit LyingPort(const FocusTracker &tracker) : tracker(tracker) {}

    const FocusTracker &tracker;
    Field fields[fieldCount];
    int focused = -1; // the field that really has focus
    int focusLie = 0; // 0: honest; 1: always yes; 2: always no
    uint64_t clock = 1000000000;
    std::optional<uint64_t> pending;
    std::vector<std::string> effects;

    // The number the request being served quoted; 0 while no request may
    // write (numbers start at 1).
    int32_t quoted = 0;
    // The code points an Undo may delete, and the reads of surrounding text
    // since the request began.
    std::u32string undoable;
    std::vector<testing::FieldText> reads;

    // Shared by hasFocus() and the model, so both get the same answer, lie or not. An honest
    // answer follows focused, which may differ from the tracker's field after a move nobody
    // reported.
    bool focusAnswer(const std::string &id) const {
        if (focusLie != 0) {
            return focusLie == 1;
        }
        return focused >= 0 && fieldIds[focused] == id;
    }
    // Kept apart from surround() so that the model can look without adding to reads, which must
    // hold the inserter's own reads alone.
    Surround heard(const std::string &id) const {
        const int k = fieldIndex(id);
        return k < 0 ? Surround() : Surround(fields[k].heard);
    }

    uint64_t now() override { return clock; }
    bool hasFocus(const std::string &id) override { return focusAnswer(id); }
    Surround surround(const std::string &id) override {
        reads.push_back(heard(id));
        return heard(id);
    }
    bool undoSupported(const std::string &id) override {
        const int k = fieldIndex(id);
        return k >= 0 && fields[k].undoApp;
    }

    // Replaces the selection as an application would. With "abcd", cursor 3 and anchor 1, lo is 1
    // and hi is 3, so committing "XY" leaves "aXYd" with the cursor at 3. The heard copy stays as
    // it was until the application reports.
    void commitText(const std::string &id, const std::string &bytes) override {
        writing(id);
        effects.push_back("commit " + id + " " + bytes);
        Field &f = fields[fieldIndex(id)];
        const uint32_t size = f.text.size();
        const uint32_t lo = std::min({f.cursor, f.anchor, size});
        const uint32_t hi = std::min(std::max(f.cursor, f.anchor), size);
        const std::u32string points = reference::decode(bytes);
        f.text.replace(lo, hi - lo, points);
        f.cursor = f.anchor = lo + points.size();
    }

    void deleteBefore(const std::string &id, uint32_t n) override {
        writing(id);
        effects.push_back("delete " + id + " " + std::to_string(n));
        // Taken as the port showed the field in this very request: no
        // selection, and the n code points before the cursor are the
        // inserted ones.
        FUZZ_CHECK(!reads.empty());
        const testing::FieldText &shown = reads.back();
        FUZZ_CHECK(shown.valid && shown.cursor == shown.anchor);
        const std::u32string points = reference::decode(shown.text);
        // These bounds must hold before the comparison below: they keep shown.cursor - n from
        // wrapping and the start within the text. With "abXY" shown, cursor 4 and n 2, the code
        // points from 2 up to 4 are compared with the inserted text.
        FUZZ_CHECK(n == undoable.size() && n <= shown.cursor &&
                   shown.cursor <= points.size());
        FUZZ_CHECK(points.compare(shown.cursor - n, n, undoable) == 0);
        Field &f = fields[fieldIndex(id)];
        const uint32_t to = std::min<uint32_t>(f.cursor, f.text.size());
        // The real field may differ from the one shown, so the deletion stops at its start: cursor
        // 2 and n 5 give from 0 and erase two code points, where a plain subtraction would wrap.
        const uint32_t from = to - std::min(to, n);
        f.text.erase(from, to - from);
        f.cursor = f.anchor = from;
    }

    void reportTicket(const TicketReport &) override {}
    // One slot is enough: arming again replaces the deadline, and settle() compares it with the
    // model's due time.
    void armTimer(uint64_t deadline) override { pending = deadline; }
    void disarmTimer() override { pending.reset(); }
    void emitCommitted(int32_t job, int32_t status, int32_t delivered,
                       int32_t total) override {
        effects.push_back(committed(job, status, delivered, total));
    }
    void reportCommit(const CommitReport &report) override {
        effects.push_back(summary(report));
    }
    // Keys are not among the requests tried here.
    bool carriesModifiers(const std::string &) override { return true; }
    void forwardKeys(const std::string &id,
                     const std::vector<Chord> &) override {
        writing(id);
    }
    void reportKeys(const KeyReport &) override {}

private:
    // Text goes only to the tracker's live field under the quoted number.
    void writing(const std::string &id) const {
        // settle() sets quoted back to 0, so a write during a step that is no commit, undo or
        // timer aborts here, for example one made while a key event or a surrounding text update
        // is handled.
        FUZZ_CHECK(quoted != 0 && tracker.number == quoted);
        FUZZ_CHECK(tracker.live() && id == tracker.fieldId);
        FUZZ_CHECK(fieldIndex(id) >= 0);
    }
};

// Counts up and wraps from 2147483647 to 1; zero and negative numbers also lead to 1, so the
// result is always positive.
int32_t successor(int32_t n) {
    return n > 0 && n < 2147483647 ? n + 1 : 1;
}

// The inserter as its rules say, reading the same port answers.
class Model {
public:
    // The model is asked after the inserter has already acted. That works because commitText() and
    // deleteBefore() leave the heard copies, the focus state and the clock alone, so the model
    // still decides on the answers the inserter got. A port write that changed any of these would
    // make the two disagree.
    Model(const FocusTracker &tracker, const LyingPort &port)
        : tracker(tracker), port(port) {}

    // What Undo needs to know about the last insertion. active says there is a ticket at all; live
    // is set when it is made and, once cleared, is not set again for the same ticket; confirmed
    // means a report has shown the text in place.
    struct Ticket {
        bool active = false;
        bool live = false;
        bool confirmed = false;
        int32_t number = 0;
        std::string field;
        std::string bytes;
        reference::Insertion insertion;
        testing::FieldText before; // the field as heard when it was made
        int64_t madeAt = 0;
    } ticket;

    // A paced commit in progress. ends holds the chunk ends in code points and next is the index
    // of the chunk still to be sent, so that chunk runs from ends[next - 1] to ends[next]. The
    // report is built up from timer to timer and logged once, by finish().
    struct Job {
        bool running = false;
        int32_t id = 0;
        int32_t number = 0;
        std::u32string text;
        std::vector<uint64_t> ends;
        size_t next = 0;
        int32_t pause = 0;
        int64_t due = 0;
        CommitReport report;
    } job;

    std::vector<std::string> effects;

    static bool validRequest(const std::string &bytes, int32_t chunk,
                             int32_t pause) {
        if (bytes.empty() || bytes.size() > 1048576 || chunk < 0) {
            return false;
        }
        // With chunk 0 the text goes in one piece, so the pause is not looked at, whatever its
        // value.
        if (chunk == 0) {
            return true;
        }
        if (pause < 10 || pause > 10000) {
            return false;
        }
        const auto ends =
            reference::chunkEnds(reference::decode(bytes), uint64_t(chunk));
        // The pauses lie between chunks, hence one fewer than the chunks. With a pause of 10000,
        // seven chunks make 60000 and pass, eight make 70000 and are refused. The 64-bit product
        // cannot overflow.
        return int64_t(ends.size() - 1) * pause <= 60000;
    }

    // The order of the tests decides which reason is given when several apply: bad arguments
    // first, then a running job, then the number, then focus. Each refusal is logged and leaves
    // ticket and job untouched.
    CommitResult commit(int32_t number, const std::string &bytes, int32_t chunk,
                        int32_t pause) {
        CommitResult result;
        CommitReport report;
        report.number = number;
        if (!validRequest(bytes, chunk, pause)) {
            result.invalid = true;
            report.invalidArgs = true;
            effects.push_back(summary(report));
            return result;
        }
        if (job.running) {
            result.code = commitBusy;
        } else if (number != tracker.number) {
            result.code = commitStaleFocus;
        } else if (!tracker.live() || !port.focusAnswer(tracker.fieldId)) {
            result.code = commitNoFocus;
        }
        if (result.code != 0) {
            report.code = result.code;
            // A busy refusal is decided before the field is looked at, so it reports secret as
            // false even on a secret field.
            report.secret =
                result.code != commitBusy && secretField(tracker.kinds);
            effects.push_back(summary(report));
            return result;
        }
        const std::string field = tracker.fieldId;
        const bool secret = secretField(tracker.kinds);
        const std::u32string points = reference::decode(bytes);
        // Text for a secret field goes out whole, whatever chunk size was asked for; the chunk and
        // pause limits have been applied to the request all the same.
        const std::vector<uint64_t> plan =
            secret ? std::vector<uint64_t>{points.size()}
                   : reference::chunkEnds(points, uint64_t(chunk));
        // Any accepted commit ends the earlier ticket, even when it gets none itself because the
        // field is secret, the text is split or the field does not support Undo.
        ticket = Ticket();
        if (!secret && plan.size() == 1 &&
            port.fields[fieldIndex(field)].undoApp) {
            makeTicket(number, field, bytes, points);
        }
        // A single chunk carries the request's bytes as they came; a split text is cut by code
        // points and encoded again.
        effects.push_back("commit " + field + " " +
                          (plan.size() == 1 ? bytes
                                            : reference::encode(points.substr(
                                                  0, plan.front()))));
        report.secret = secret;
        report.delivered = int32_t(plan.front());
        report.total = int32_t(points.size());
        report.chunksDone = 1;
        report.chunksTotal = int32_t(plan.size());
        result.delivered = report.delivered;
        if (plan.size() == 1) {
            // An unsplit commit is logged at once and sends no committed signal; a paced one is
            // logged when it ends.
            effects.push_back(summary(report));
            return result;
        }
        job.running = true;
        // The job is overwritten member by member and not reset, because its id has to count on
        // from the last one. The first job gets 1.
        job.id = successor(job.id);
        job.number = number;
        job.text = points;
        job.ends = plan;
        job.next = 1;
        job.pause = pause;
        // The pause is in milliseconds and the clock in microseconds: a pause of 10 at clock
        // 1000000000 is due at 1000010000.
        job.due = int64_t(port.clock) + int64_t(pause) * 1000;
        report.job = job.id;
        job.report = report;
        result.code = commitPaced;
        result.job = job.id;
        return result;
    }

    // There is no test against the due time: a timer that fires early still delivers the next
    // chunk. Focus is tested anew at each firing, so a job whose field has gone ends here and not
    // at the moment focus moves.
    void onTimer() {
        if (!job.running) {
            return;
        }
        CommitReport &report = job.report;
        // Taken before the tests below, so the firing that ends a job counts too. An early firing
        // gives a negative value, which the maximum ignores once a larger one is held.
        report.maxLateUs =
            std::max(report.maxLateUs, int64_t(port.clock) - job.due);
        if (tracker.number != job.number) {
            return finish(commitStaleFocus);
        }
        if (!tracker.live() || !port.focusAnswer(tracker.fieldId)) {
            return finish(commitNoFocus);
        }
        // With ends 3, 6 and 8, the first firing has next 1 and sends code points 3 up to 6; the
        // second sends 6 up to 8, next reaches 3 and the job is done.
        const uint64_t from = job.ends[job.next - 1];
        const uint64_t to = job.ends[job.next];
        effects.push_back("commit " + tracker.fieldId + " " +
                          reference::encode(job.text.substr(from, to - from)));
        ++report.chunksDone;
        report.delivered = int32_t(to);
        // The last chunk gives one signal, the final one from finish(), and no progress signal
        // before it.
        if (++job.next == job.ends.size()) {
            return finish(commitDone);
        }
        effects.push_back(
            committed(job.id, commitPaced, report.delivered, report.total));
        // Counted from the present clock, not from the old deadline, so a late chunk moves the
        // rest back and the pause between chunks is kept.
        job.due = int64_t(port.clock) + int64_t(job.pause) * 1000;
    }

    // The signal comes before the log entry, and the comparison in settle() depends on that order.
    // The id and number stay behind, so later requests can still quote the number of a finished
    // job.
    void finish(int32_t status) {
        job.running = false;
        job.report.code = status;
        effects.push_back(
            committed(job.id, status, job.report.delivered, job.report.total));
        effects.push_back(summary(job.report));
    }

    void surroundUpdated(const std::string &id, const Surround &s) {
        if (!ticketOn(id) || !ticket.live) {
            return;
        }
        // Until the text is seen in place, the field's own state from
        // before the insertion is an older report, waited out.
        const testing::FieldText &b = ticket.before;
        // Forgiven only until the text is confirmed: if the same old state is reported after that
        // and does not show the text in place, it ends the ticket. An invalid report never counts
        // as older.
        const bool older = !ticket.confirmed && b.valid && s.valid &&
                           s.text == b.text && s.cursor == b.cursor &&
                           s.anchor == b.anchor;
        if (placement(s) == placeOk) {
            ticket.confirmed = true;
        } else if (!older) {
            ticket.live = false;
        }
    }
    // The ticket stays active, so a later Undo with the right number is told undoUnavailable and
    // not undoNoMatch.
    void expire(const std::string &id) {
        if (ticketOn(id)) {
            ticket.live = false;
        }
    }

    // The answers are ranked: a wrong number or field comes before lost focus, and lost focus
    // before a spent ticket. The number must match both the ticket and the tracker, so a ticket
    // does not outlast a change of the tracker's number.
    int32_t ticketCode(int32_t number) {
        if (!ticket.active || number != ticket.number ||
            number != tracker.number || tracker.fieldId != ticket.field) {
            return undoNoMatch;
        }
        if (!tracker.live() || !port.focusAnswer(ticket.field)) {
            return undoNoFocus;
        }
        if (!ticket.live) {
            return undoUnavailable;
        }
        // An age of exactly 60000000 microseconds still passes; one more ends the ticket for good,
        // even if the clock later jumps back. The signed difference keeps a clock set before
        // madeAt from looking like a huge age.
        if (int64_t(port.clock) - ticket.madeAt > 60000000) {
            ticket.live = false;
        }
        // An earlier confirmation is not enough: the text is looked up again, since what the port
        // hands out can change without an update. A failure here does not clear live, so a later
        // check may still succeed.
        return ticket.live && ticket.confirmed &&
                       placement(port.heard(ticket.field)) == placeOk
                   ? undoOk
                   : undoUnavailable;
    }
    int32_t undoCheck(int32_t number) {
        return job.running ? undoBusy : ticketCode(number);
    }
    // An empty argument is refused without a log entry. The quoted text is compared last, as code
    // points, so a wrong text gives undoNoMatch only where Undo would otherwise have gone through.
    UndoResult undo(int32_t number, const std::string &inserted,
                    const std::string &replacement) {
        UndoResult result;
        if (inserted.empty() || replacement.empty()) {
            result.invalid = true;
            return result;
        }
        result.code = undoCheck(number);
        if (result.code == undoOk &&
            reference::decode(inserted) != ticket.insertion.text) {
            result.code = undoNoMatch;
        }
        if (result.code == undoOk) {
            effects.push_back("delete " + ticket.field + " " +
                              std::to_string(ticket.insertion.text.size()));
            effects.push_back("commit " + ticket.field + " " + replacement);
            // A ticket serves one Undo; repeating the request finds none active and gets
            // undoNoMatch.
            ticket = Ticket();
        }
        return result;
    }

private:
    const FocusTracker &tracker;
    const LyingPort &port;

    bool ticketOn(const std::string &id) const {
        return ticket.active && id == ticket.field;
    }
    int32_t placement(const Surround &s) const {
        return reference::placement(ticket.insertion, s.valid, s.text, s.cursor,
                                    s.anchor);
    }
    // Keeps the text in front of the insertion, which starts at the lower end of the selection it
    // replaces: heard "abcd" with cursor 3 and anchor 1 keeps "a". If the heard state is invalid
    // or its offsets lie past the end, that text stays empty.
    void makeTicket(int32_t number, const std::string &field,
                    const std::string &bytes, const std::u32string &points) {
        ticket.active = ticket.live = true;
        ticket.number = number;
        ticket.field = field;
        ticket.bytes = bytes;
        ticket.insertion.text = points;
        ticket.madeAt = int64_t(port.clock);
        const Surround before = port.heard(field);
        ticket.before = before;
        const std::u32string shown = reference::decode(before.text);
        const uint64_t lower = std::min(before.cursor, before.anchor);
        if (before.valid && lower <= shown.size()) {
            ticket.insertion.before = shown.substr(0, lower);
        }
    }
};

// The world, the inserter and the model, driven by the fuzzer's bytes.
class Run {
public:
    // Fields start out honest, with the cursor at the end and heard equal to the truth. The first
    // focus move is told to the tracker, so commits can succeed from the first step.
    explicit Run(FuzzedDataProvider &input) : input(input) {
        for (Field &f : port.fields) {
            f.undoApp = input.ConsumeBool();
            f.text = fuzz::somePoints(input, 8);
            f.cursor = f.anchor = f.text.size();
            f.heard = f.truth();
        }
        moveFocus(0, true);
    }

    void step();
    // Compares both sides after a step and clears them for the next. A timer must be pending
    // exactly while a job runs, and at the model's due time, so a forgotten or leftover timer is
    // caught as well as a wrong effect.
    void settle() {
        FUZZ_CHECK(port.effects == model.effects);
        FUZZ_CHECK(port.pending.has_value() == model.job.running);
        FUZZ_CHECK(!port.pending || int64_t(*port.pending) == model.job.due);
        port.effects.clear();
        model.effects.clear();
        port.quoted = 0;
    }

private:
    FuzzedDataProvider &input;
    // The order of these members matters: the port, the inserter and the model are built on
    // references to the members above them.
    FocusTracker tracker{41};
    LyingPort port{tracker};
    Inserter inserter{tracker, port};
    Model model{tracker, port};

    // Half of the choices give the current number, so that many requests get past the number test;
    // the others try an old, a coming or an arbitrary one. The ticket's and the job's number are 0
    // while there has been none.
    int32_t someNumber() {
        switch (input.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            return model.ticket.number;
        case 1:
            return model.job.number;
        case 2:
            return successor(tracker.number);
        case 3:
            return input.ConsumeIntegral<int32_t>();
        default:
            return tracker.number;
        }
    }
    void moveFocus(int to, bool tell);
    void editSilently(Field &f);
    void commit();
    void undo();
};

// Without tell only the port's real focus changes, and the tracker goes on naming the old field.
// Moving to the same field skips the focus loss but still reports focusIn again.
void Run::moveFocus(int to, bool tell) {
    const int from = port.focused;
    port.focused = to;
    if (!tell) {
        return;
    }
    if (from >= 0 && from != to) {
        tracker.focusOut(fieldIds[from]);
        inserter.focusLost(fieldIds[from]);
        model.expire(fieldIds[from]);
    }
    if (to >= 0) {
        tracker.focusIn(fieldIds[to], port.fields[to].kinds,
                        port.fields[to].disabled);
    }
}

// The heard copy is left alone, which makes it stale. The position may equal the length, where
// erase() removes nothing.
void Run::editSilently(Field &f) {
    const size_t at = input.ConsumeIntegralInRange<size_t>(0, f.text.size());
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        f.text.insert(f.text.begin() + at, fuzz::somePoint(input));
        break;
    case 1:
        f.text.erase(at, 1);
        break;
    case 2:
        f.cursor = f.anchor = at;
        break;
    default:
        f.anchor = at;
        break;
    }
    const uint32_t size = f.text.size();
    // An erase can leave the offsets past the end: with four code points and the cursor at 4, it
    // must come back to 3.
    f.cursor = std::min(f.cursor, size);
    f.anchor = std::min(f.anchor, size);
}

void Run::commit() {
    const int32_t number = someNumber();
    const std::string text = fuzz::someText(input, 40);
    // The ranges reach one step past what is valid, chunk -1 and pause 9, to try the limits; one
    // request in eight takes any integers at all.
    int32_t chunk = input.ConsumeIntegralInRange<int32_t>(-1, 8);
    int32_t pause = input.ConsumeIntegralInRange<int32_t>(9, 60);
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
        chunk = input.ConsumeIntegral<int32_t>();
        pause = input.ConsumeIntegral<int32_t>();
    }
    port.quoted = number;
    const CommitResult got = inserter.commit(number, text, chunk, pause);
    const CommitResult want = model.commit(number, text, chunk, pause);
    FUZZ_CHECK(got.invalid == want.invalid && got.code == want.code);
    FUZZ_CHECK(got.job == want.job && got.delivered == want.delivered);
}

void Run::undo() {
    const int32_t number = someNumber();
    std::string inserted;
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        inserted = fuzz::someText(input, 10);
        break;
    case 1:
        // Another text of the same length, where there is one.
        inserted = model.ticket.insertion.text.empty()
                       ? "x"
                       : reference::encode(
                             model.ticket.insertion.text.substr(1) + U"x");
        break;
    default:
        // The exact bytes of the insertion, the one choice sure to match a ticket. With no ticket
        // they are empty and the request is invalid.
        inserted = model.ticket.bytes;
        break;
    }
    const std::string replacement = fuzz::someText(input, 10);
    port.quoted = number;
    // Set before the call, because deleteBefore() checks against it while the inserter runs.
    // Clearing reads forces the inserter to read the field again within this request.
    port.undoable = model.ticket.insertion.text;
    port.reads.clear();
    const UndoResult got = inserter.undo(number, inserted, replacement);
    const UndoResult want = model.undo(number, inserted, replacement);
    FUZZ_CHECK(got.invalid == want.invalid && got.code == want.code);
}

void Run::step() {
    const int k = input.ConsumeIntegralInRange<int>(0, fieldCount - 1);
    Field &field = port.fields[k];
    const std::string &id = fieldIds[k];
    switch (input.ConsumeIntegralInRange<int>(0, 17)) {
    case 0:
    case 1:
        commit();
        break;
    case 2:
    case 3: {
        // The timer fires near its deadline, early or late, or for nothing.
        if (port.pending && input.ConsumeBool()) {
            port.clock = *port.pending +
                         input.ConsumeIntegralInRange<int64_t>(-2000, 3000000);
        }
        // A timer fires once. It is cleared before the call, so a job that goes on must arm it
        // anew or settle() finds none pending.
        port.pending.reset();
        port.quoted = model.job.number;
        inserter.onTimer();
        model.onTimer();
        break;
    }
    case 4:
        moveFocus(input.ConsumeIntegralInRange<int>(-1, fieldCount - 1),
                  input.ConsumeIntegralInRange<int>(0, 5) != 0);
        break;
    case 5:
        field.kinds = input.ConsumeIntegralInRange<int>(0, 7) == 0
                          ? input.ConsumeIntegralInRange<uint32_t>(0, 511)
                          : 0;
        field.disabled = input.ConsumeIntegralInRange<int>(0, 5) == 0;
        tracker.kindsChanged(id, field.kinds, field.disabled);
        break;
    case 6: {
        const bool release = input.ConsumeBool();
        const bool modifier = input.ConsumeBool();
        inserter.keyEvent(id, release, modifier);
        // Pressing an ordinary key may change the text and ends the ticket; releases and modifier
        // keys leave it alone.
        if (!release && !modifier) {
            model.expire(id);
        }
        break;
    }
    case 7:
        inserter.resetEvent(id);
        model.expire(id);
        break;
    case 8:
    case 9:
    case 10: {
        // The application reports, honestly or with a stale or made-up
        // text; the framework keeps what it heard.
        testing::FieldText s = field.truth();
        if (input.ConsumeIntegralInRange<int>(0, 3) == 0) {
            s = input.ConsumeBool()
                    ? field.heard
                    : testing::FieldText{input.ConsumeBool(),
                                         fuzz::someText(input, 20),
                                         fuzz::someOffset(input, 20),
                                         fuzz::someOffset(input, 20)};
        }
        // Stored before the inserter is told, so that a read it makes during the call agrees with
        // the report.
        field.heard = s;
        inserter.surroundUpdated(id, s);
        model.surroundUpdated(id, s);
        break;
    }
    case 11:
    case 12:
        editSilently(field);
        if (input.ConsumeBool()) {
            field.heard = field.truth(); // heard, but no update delivered
        }
        break;
    case 13: {
        // Either way, or onto the edge of the ticket's age limit.
        if (input.ConsumeBool() && model.ticket.active) {
            // Lands on an age of 59999999, 60000000 or 60000001 microseconds; only the last is too
            // old.
            port.clock = uint64_t(model.ticket.madeAt) + 60000000 +
                         input.ConsumeIntegralInRange<int>(-1, 1);
            break;
        }
        const int64_t jump =
            input.ConsumeIntegralInRange<int64_t>(-5000000, 130000000);
        // A jump back past zero stops at zero. Otherwise a negative jump is added as a wrapped
        // unsigned number, which subtracts: clock 10 and jump -3 give 7.
        port.clock = jump < 0 && uint64_t(-jump) > port.clock
                         ? 0
                         : port.clock + uint64_t(jump);
        break;
    }
    case 14:
        port.focusLie = input.ConsumeIntegralInRange<int>(0, 2);
        break;
    case 15: {
        const int32_t number = someNumber();
        FUZZ_CHECK(inserter.undoCheck(number) == model.undoCheck(number));
        break;
    }
    case 16:
        undo();
        break;
    default:
        if (input.ConsumeBool()) {
            // No number is quoted in this step, so stopping may signal and log the end of a job
            // but must not write the remaining text.
            inserter.stop();
            if (model.job.running) {
                model.finish(commitStopped);
            }
        } else {
            tracker.destroyed(id);
            inserter.focusLost(id);
            model.expire(id);
            // The field comes back empty under the same id, keeping only whether it supports Undo.
            // A job still running is not ended here; its next timer finds out.
            field = Field{{}, 0, 0, {}, field.undoApp, 0, false};
            if (port.focused == k) {
                port.focused = -1;
            }
        }
        break;
    }
    // Runs after steps that should do nothing too, so an effect the model does not expect is
    // caught in the step that caused it.
    settle();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::runSteps<Run>(data, size);
}
