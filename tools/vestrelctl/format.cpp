// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "format.h"

#include "codes.h"
#include "jsonobject.h"

#include "inserter.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace vestrelctl {
namespace {

// Builds the output strings from reply structs and prints nothing itself. A formatter branches on
// json: one side chains fields onto a JsonObject, the other joins line, codeLine and fraction, so
// a new field has to be added on both sides. Codes are paired with words by the meaning functions.
// lengthsTold holds the rule for when a commit's lengths may appear; formatCommit only obeys the
// flag it finds in the outcome.
std::string line(const std::string &key, const std::string &value) {
    return key + ": " + value + "\n";
}

std::string codeLine(const std::string &key, int32_t code,
                     const char *meaning) {
    return line(key, std::to_string(code) + " (" + meaning + ")");
}

std::string orNone(const std::string &value) {
    return value.empty() ? "(none)" : value;
}

// Separates the words with single spaces, so {"email", "multiline"} gives "email multiline"; an
// empty list gives "(none)" through orNone.
std::string joined(const std::vector<std::string> &words) {
    std::string out;
    for (const auto &word : words) {
        out += (out.empty() ? "" : " ") + word;
    }
    return orNone(out);
}

std::string fraction(int32_t part, int32_t whole) {
    return std::to_string(part) + "/" + std::to_string(whole);
}

// Shared by formatUndoCheck and formatUndo, which differ only in the table their meaning comes
// from, so both commands print the same fields.
std::string undoResult(int32_t focus, int32_t code, const char *meaning,
                       bool json) {
    if (json) {
        return JsonObject()
            .number("focus", focus)
            .number("code", code)
            .string("meaning", meaning)
            .line();
    }
    return line("focus", std::to_string(focus)) +
           codeLine("code", code, meaning);
}

std::string codeResult(int32_t code, const char *meaning, bool json) {
    if (json) {
        return JsonObject()
            .number("code", code)
            .string("meaning", meaning)
            .line();
    }
    return codeLine("code", code, meaning);
}

} // namespace

// One match is enough: {"multiline", "password"} is secret. The comparison is exact and
// case-sensitive, and an empty list is not secret.
bool secretKinds(const std::vector<std::string> &kinds) {
    return std::any_of(kinds.begin(), kinds.end(), [](const std::string &k) {
        return k == "password" || k == "sensitive";
    });
}

// The order of the tests matters: a paced reply settles the question before the kinds are looked
// at. For a plain field with context.focus 7, a commit done under 8 gives false, while one refused
// under 8 gives true.
bool lengthsTold(const ContextReply &context, int32_t focus, int32_t code) {
    // The addon never paces a secret field's text: it goes in one piece.
    if (code == vestrel::commitPaced) {
        return true;
    }
    if (secretKinds(context.kinds)) {
        return false;
    }
    // Under another number, a commit that went in reached a field that
    // Context did not describe; a refused one put nothing anywhere.
    return focus == context.focus || code != vestrel::commitDone;
}

// The secret branch comes first and uses neither number, so no count can slip into the message.
std::string typedSoFar(uint64_t delivered, uint64_t total, bool secret) {
    if (secret) {
        return "typed into a password or sensitive field (how much is not "
               "told)";
    }
    return "typed " + std::to_string(delivered) + " of " +
           std::to_string(total) + " code points";
}

// The two forms treat empty values differently: text shows "(none)" for empty kinds, program and
// frontend, while JSON passes the values on as they came, so a script can test for emptiness. An
// empty position stays empty in both.
std::string formatContext(const ContextReply &reply, bool json) {
    if (json) {
        return JsonObject()
            .number("focus", reply.focus)
            .boolean("reachable", reply.reachable)
            .strings("kinds", reply.kinds)
            .string("program", reply.program)
            .string("frontend", reply.frontend)
            .string("position", reply.position)
            .line();
    }
    return line("focus", std::to_string(reply.focus)) +
           line("reachable", reply.reachable ? "yes" : "no") +
           line("kinds", joined(reply.kinds)) +
           line("program", orNone(reply.program)) +
           line("frontend", orNone(reply.frontend)) +
           line("position", reply.position);
}

std::string formatAround(const AroundReply &reply, bool json) {
    if (json) {
        return JsonObject()
            .number("focus", reply.focus)
            .string("before", reply.before)
            .string("after", reply.after)
            .line();
    }
    return line("focus", std::to_string(reply.focus)) +
           line("before", reply.before) + line("after", reply.after);
}

std::string formatCommit(const CommitOutcome &outcome, bool json) {
    const auto &reply = outcome.reply;
    if (json) {
        // A named object rather than one chain, because the status and the lengths are added only
        // under a condition.
        JsonObject object;
        object.number("code", reply.code)
            .string("meaning", commitCodeMeaning(reply.code))
            .number("job", reply.job);
        // Without a job status both forms leave the status out altogether. The key is
        // "status_meaning" because "meaning" already belongs to the reply code.
        if (outcome.status) {
            object.number("status", *outcome.status)
                .string("status_meaning", jobStatusMeaning(*outcome.status));
        }
        // Leaves both keys out instead of writing 0, which a reader could take for a real count.
        // The text form below keeps its "delivered" line and gives the reason there.
        if (outcome.lengthsTold) {
            object.number("delivered", outcome.delivered)
                .number("total", outcome.total);
        }
        return object.line();
    }
    std::string out =
        codeLine("code", reply.code, commitCodeMeaning(reply.code)) +
        line("job", std::to_string(reply.job));
    if (outcome.status) {
        out += codeLine("status", *outcome.status,
                        jobStatusMeaning(*outcome.status));
    }
    return out +
           line("delivered", outcome.lengthsTold
                                 ? fraction(outcome.delivered, outcome.total)
                                 : "not told (a password or sensitive field)");
}

std::string formatUndoCheck(int32_t focus, int32_t code, bool json) {
    return undoResult(focus, code, undoCheckCodeMeaning(code), json);
}

std::string formatUndo(int32_t focus, int32_t code, bool json) {
    return undoResult(focus, code, undoCodeMeaning(code), json);
}

std::string formatCue(int32_t code, bool json) {
    return codeResult(code, cueCodeMeaning(code), json);
}

// The meaning is fixed and does not depend on the code, unlike in formatCue, which looks it up.
std::string formatCueOff(int32_t code, bool json) {
    return codeResult(code, "no cue of this owner is shown any more", json);
}

std::string formatKey(int32_t focus, int32_t code, int32_t sent, int32_t chords,
                      bool json) {
    const char *meaning = keyCodeMeaning(code);
    if (json) {
        return JsonObject()
            .number("focus", focus)
            .number("code", code)
            .string("meaning", meaning)
            .number("sent", sent)
            .number("chords", chords)
            .line();
    }
    // With three chords asked for and a refusal after the second, the last line reads "sent: 2/3".
    return line("focus", std::to_string(focus)) +
           codeLine("code", code, meaning) +
           line("sent", fraction(sent, chords));
}

// The stamp comes from the signal's own arrival time, not from the moment of printing, so a
// delayed write does not shift it. A text line looks like "2025-03-01 14:05:09.042 Focus focus=12
// live=yes".
std::string formatSignal(const InputSignal &signal, bool json) {
    const std::string at = timestamp(signal.at);
    if (const auto *focus = std::get_if<FocusSignal>(&signal.what)) {
        if (json) {
            return JsonObject()
                .string("time", at)
                .string("signal", "Focus")
                .number("focus", focus->focus)
                .boolean("live", focus->live)
                .line();
        }
        return at + " Focus focus=" + std::to_string(focus->focus) +
               " live=" + (focus->live ? "yes" : "no") + "\n";
    }
    if (const auto *shown = std::get_if<KeysShownSignal>(&signal.what)) {
        if (json) {
            return JsonObject()
                .string("time", at)
                .string("signal", "KeysShown")
                .number("focus", shown->focus)
                .line();
        }
        return at + " KeysShown focus=" + std::to_string(shown->focus) + "\n";
    }
    // The last alternative is taken without a test: std::get throws std::bad_variant_access for
    // anything else, so a new kind of signal needs its own branch above this line.
    const auto &committed = std::get<CommittedSignal>(signal.what);
    const char *meaning = jobStatusMeaning(committed.status);
    if (json) {
        return JsonObject()
            .string("time", at)
            .string("signal", "Committed")
            .number("job", committed.job)
            .number("status", committed.status)
            .string("meaning", meaning)
            .number("delivered", committed.delivered)
            .number("total", committed.total)
            .line();
    }
    return at + " Committed job=" + std::to_string(committed.job) +
           " status=" + std::to_string(committed.status) + " (" + meaning +
           ") delivered=" + fraction(committed.delivered, committed.total) +
           "\n";
}

std::string timestamp(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    const auto sinceEpoch = at.time_since_epoch();
    // The unit is written in full because the variable being declared already hides the chrono
    // name "seconds" here.
    const std::time_t seconds =
        duration_cast<std::chrono::seconds>(sinceEpoch).count();
    // Keeps only the part below a second: 12345 ms since the epoch gives 12 in seconds and 345
    // here.
    const auto millis = duration_cast<milliseconds>(sinceEpoch).count() % 1000;
    std::tm local{};
    // Fills the caller's own struct, where localtime would use a static one shared by the whole
    // process.
    localtime_r(&seconds, &local);
    char text[32];
    const size_t length =
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    char fraction[8];
    // Pads to three digits, so 42 ms becomes ".042" and not ".42", which would read as 420 ms.
    std::snprintf(fraction, sizeof(fraction), ".%03d",
                  static_cast<int>(millis));
    // Uses the length strftime returned rather than looking for the terminator.
    return std::string(text, length) + fraction;
}

} // namespace vestrelctl
