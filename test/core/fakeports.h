// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Recording fakes of the two ports, with a manual clock and one pending
// timer that the test fires, so paced work runs without sleeping.
#ifndef VESTREL_TEST_FAKEPORTS_H
#define VESTREL_TEST_FAKEPORTS_H

#include "cueport.h"
#include "port.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vestrel::testing {

using Calls = std::vector<std::string>;

// The clock and the single one-shot timer a port offers.
class ManualTimer {
public:
    uint64_t clock = 1000000000;
    std::optional<uint64_t> pending;
    std::function<void()> onExpiry;

    void advance(uint64_t us) { clock += us; }
    void arm(Calls &calls, uint64_t deadline);
    void disarm(Calls &calls);
    // Runs the pending expiry lateUs after its deadline; false if none.
    bool fire(int64_t lateUs = 0);
};

// A field's surrounding text as the test holds it; the port hands out
// views of it, as the framework does of its own, with the revision the test
// gives it (0 by default: a host that cannot tell).
struct FieldText {
    bool valid = false;
    std::string text;
    uint32_t cursor = 0;
    uint32_t anchor = 0;
    bool wellFormed = false;
    uint64_t revision = 0;

    FieldText() = default;
    FieldText(bool valid, std::string text, uint32_t cursor, uint32_t anchor,
              bool wellFormed = false)
        : valid(valid), text(std::move(text)), cursor(cursor), anchor(anchor),
          wellFormed(wellFormed) {}
    FieldText(const Surround &s)
        : valid(s.valid), text(s.text), cursor(s.cursor), anchor(s.anchor),
          wellFormed(s.wellFormed), revision(s.revision) {}
    operator Surround() const {
        return {valid, text, cursor, anchor, wellFormed, revision};
    }
};

// Port of one field: it answers for `field` and refuses every other id.
class FakePort : public Port {
public:
    // Everything the inserter did, in order, as short lines:
    // "commit ID BYTES", "delete ID N", "arm DEADLINE", "disarm",
    // "committed JOB CODE DELIVERED TOTAL", "reportCommit", "reportTicket",
    // "keys ID SYM/STATES...", "reportKeys".
    Calls calls;
    std::vector<std::string> commits; // the bytes of every commit
    std::vector<CommitReport> commitReports;
    std::vector<TicketReport> ticketReports;
    std::vector<KeyReport> keyReports;
    ManualTimer timer;

    std::string field = "f1";
    bool focus = true;
    bool undoApp = false;
    bool modifiersCarried = true;
    FieldText text;

    uint64_t now() override { return timer.clock; }
    bool hasFocus(const std::string &id) override {
        return reaches(id) && focus;
    }
    void commitText(const std::string &id, const std::string &bytes) override;
    Surround surround(const std::string &id) override {
        return reaches(id) ? Surround(text) : Surround();
    }
    bool undoSupported(const std::string &id) override {
        return reaches(id) && undoApp;
    }
    void deleteBefore(const std::string &id, uint32_t n) override;
    void reportTicket(const TicketReport &report) override;
    void armTimer(uint64_t deadline) override;
    void disarmTimer() override;
    void emitCommitted(int32_t job, int32_t code, int32_t delivered,
                       int32_t total) override;
    void reportCommit(const CommitReport &report) override;
    bool carriesModifiers(const std::string &id) override {
        return reaches(id) && modifiersCarried;
    }
    void forwardKeys(const std::string &id,
                     const std::vector<Chord> &chords) override;
    void reportKeys(const KeyReport &report) override;

private:
    bool reaches(const std::string &id) const { return id == field; }
};

// Cue port over a set of panels keyed by field id; a write changes the
// panel it reaches, so the cuer reads back what it wrote.
class FakeCuePort : public CuePort {
public:
    // "show ID [up=..] [pre=..] [down=..]", "arm DEADLINE", "disarm",
    // "shown", "refused CODE", "down REASON".
    Calls calls;
    std::map<std::string, PanelState> panels;
    ManualTimer timer;

    uint64_t now() override { return timer.clock; }
    PanelState panelState(const std::string &id) override;
    void showPanel(const std::string &id, const PanelWrite &write) override;
    void armCue(uint64_t deadline) override;
    void disarmCue() override;
    void reportCue(const CueReport &report) override;
};

} // namespace vestrel::testing

#endif // VESTREL_TEST_FAKEPORTS_H
