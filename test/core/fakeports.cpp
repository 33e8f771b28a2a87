// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "fakeports.h"

namespace vestrel::testing {

// Carries out the recording side of the fakes: what the code under test asks for becomes a short
// line in one list per port, timer calls included, so a test can check the order across all of
// them. Reports are also kept whole beside their lines. The timer runs nothing by itself; a test
// fires it.
bool ManualTimer::fire(int64_t lateUs) {
    if (!pending) {
        return false;
    }
    // With a deadline of 1003000000 and lateUs of 5 the clock reads 1003000005 when the expiry
    // runs.
    clock = *pending + lateUs;
    // Cleared before the callback, which may arm the timer again; clearing afterwards would lose
    // that new deadline.
    pending.reset();
    if (onExpiry) {
        onExpiry();
    }
    return true;
}

// Replaces a deadline still pending, as there is just one timer.
void ManualTimer::arm(Calls &calls, uint64_t deadline) {
    calls.push_back("arm " + std::to_string(deadline));
    pending = deadline;
}

// Recorded even when nothing is pending, for example from within an expiry.
void ManualTimer::disarm(Calls &calls) {
    calls.push_back("disarm");
    pending.reset();
}

// An id other than the port's field leaves no trace. The field's text does not change either: a
// test sets it itself.
void FakePort::commitText(const std::string &id, const std::string &bytes) {
    if (!reaches(id)) {
        return;
    }
    calls.push_back("commit " + id + " " + bytes);
    commits.push_back(bytes);
}

void FakePort::deleteBefore(const std::string &id, uint32_t n) {
    if (reaches(id)) {
        calls.push_back("delete " + id + " " + std::to_string(n));
    }
}

void FakePort::reportTicket(const TicketReport &report) {
    calls.push_back("reportTicket");
    ticketReports.push_back(report);
}

void FakePort::armTimer(uint64_t deadline) {
    timer.arm(calls, deadline);
}

void FakePort::disarmTimer() {
    timer.disarm(calls);
}

void FakePort::emitCommitted(int32_t job, int32_t code, int32_t delivered,
                             int32_t total) {
    calls.push_back("committed " + std::to_string(job) + " " +
                    std::to_string(code) + " " + std::to_string(delivered) +
                    " " + std::to_string(total));
}

void FakePort::reportCommit(const CommitReport &report) {
    calls.push_back("reportCommit");
    commitReports.push_back(report);
}

// Two chords give a line such as "keys f1 97/0 98/4", the sym before the slash and the states
// after it.
void FakePort::forwardKeys(const std::string &id,
                           const std::vector<Chord> &chords) {
    if (!reaches(id)) {
        return;
    }
    std::string line = "keys " + id;
    for (const auto &chord : chords) {
        line += " " + std::to_string(chord.sym) + "/" +
                std::to_string(chord.states);
    }
    calls.push_back(line);
}

void FakePort::reportKeys(const KeyReport &report) {
    calls.push_back("reportKeys");
    keyReports.push_back(report);
}

// Uses find so that asking about an unknown id does not create a panel for it.
PanelState FakeCuePort::panelState(const std::string &id) {
    auto it = panels.find(id);
    return it == panels.end() ? PanelState() : it->second;
}

// The flags decide what is written, so a set flag with an empty text clears the slot.
void FakeCuePort::showPanel(const std::string &id, const PanelWrite &write) {
    auto it = panels.find(id);
    if (it == panels.end()) {
        return;
    }
    std::string line = "show " + id;
    if (write.setUp) {
        it->second.auxUp = write.up;
        line += " up=" + write.up;
    }
    if (write.setPre) {
        it->second.preedit = write.pre;
        line += " pre=" + write.pre;
    }
    if (write.setDown) {
        it->second.auxDown = write.down;
        line += " down=" + write.down;
    }
    calls.push_back(line);
}

void FakeCuePort::armCue(uint64_t deadline) {
    timer.arm(calls, deadline);
}

void FakeCuePort::disarmCue() {
    timer.disarm(calls);
}

void FakeCuePort::reportCue(const CueReport &report) {
    switch (report.kind) {
    case 0:
        calls.push_back("shown");
        break;
    case 1:
        calls.push_back("refused " + std::to_string(report.code));
        break;
    default:
        calls.push_back("down " + std::to_string(report.reason));
        break;
    }
}

} // namespace vestrel::testing
