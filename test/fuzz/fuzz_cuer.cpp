// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The cuer over three panels that the input method and the application also
// write to, at any moment, while focus moves, panels drop out of reach,
// contexts go away and the clock jumps. The panel remembers who wrote each
// slot: the cuer never writes over or clears a slot someone else wrote, and
// shows a cue only on a panel that holds nothing but its own texts. Its
// answers, take-downs and log events follow a plain model.
#include "check.h"
#include "cuer.h"
#include "focustracker.h"
#include "palette.h"
#include "reference.h"

#include <algorithm>
#include <optional>

using namespace vestrel;

namespace {

constexpr int panelCount = 3;
const std::string panelIds[panelCount] = {"pa", "pb", "pc"};

enum class Writer { nobody, cuer, other };

// The cue texts and the others' texts never coincide, so a slot's text
// tells who wrote it only as far as the cuer can know.
const std::string cueTexts[] = {"",  "",   "u",    "p",
                                "d", "uu", "a\nb", std::string(201, 'c')};
const std::string otherTexts[] = {"", "X", "Y"};

struct Panel {
    PanelState state;
    bool reachable = true;
    Writer writer[3] = {};

    std::string *slot(int s) {
        return s == 0 ? &state.auxUp : s == 1 ? &state.preedit : &state.auxDown;
    }
    void write(int s, const std::string &text, Writer who) {
        *slot(s) = text;
        writer[s] = text.empty() ? Writer::nobody : who;
    }
    bool holdsOthers() const {
        for (int s = 0; s < 3; ++s) {
            if (writer[s] == Writer::other) {
                return true;
            }
        }
        return state.clientPreedit || state.candidates > 0;
    }
    bool holdsAnything() const {
        return !state.auxUp.empty() || !state.preedit.empty() ||
               !state.auxDown.empty() || holdsOthers();
    }
};

int panelIndex(const std::string &id) {
    const auto *it = std::find(panelIds, panelIds + panelCount, id);
    return it == panelIds + panelCount ? -1 : int(it - panelIds);
}

class Board : public CuePort {
public:
    Panel panels[panelCount];
    uint64_t clock = 5000000;
    std::optional<uint64_t> pending;
    std::vector<std::string> events;

    uint64_t now() override { return clock; }
    PanelState panelState(const std::string &id) override {
        const int k = panelIndex(id);
        if (k < 0 || !panels[k].reachable) {
            return {};
        }
        PanelState state = panels[k].state;
        state.found = true;
        return state;
    }
    void showPanel(const std::string &id, const PanelWrite &write) override {
        const int k = panelIndex(id);
        FUZZ_CHECK(k >= 0 && panels[k].reachable);
        Panel &panel = panels[k];
        const bool selected[3] = {write.setUp, write.setPre, write.setDown};
        const std::string *texts[3] = {&write.up, &write.pre, &write.down};
        bool showing = false;
        for (int s = 0; s < 3; ++s) {
            if (selected[s]) {
                // Only an empty slot or one the cuer wrote itself.
                FUZZ_CHECK(panel.writer[s] != Writer::other);
                showing = showing || !texts[s]->empty();
            }
        }
        // Text goes only onto a panel with nothing of anyone else's.
        FUZZ_CHECK(!showing || !panel.holdsOthers());
        for (int s = 0; s < 3; ++s) {
            if (selected[s]) {
                panel.write(s, *texts[s], Writer::cuer);
            }
        }
        events.push_back("show " + id);
    }
    void armCue(uint64_t deadline) override { pending = deadline; }
    void disarmCue() override { pending.reset(); }
    void reportCue(const CueReport &r) override {
        events.push_back("report " + std::to_string(r.kind) + " " +
                         std::to_string(r.code) + " " +
                         std::to_string(r.reason));
    }
};

bool validCue(const std::string &up, const std::string &pre,
              const std::string &down) {
    if (up.empty() && pre.empty()) {
        return false;
    }
    for (const std::string *text : {&up, &pre, &down}) {
        if (reference::decode(*text).size() > 200 ||
            text->find_first_of("\r\n") != std::string::npos) {
            return false;
        }
    }
    return true;
}

// Which field shows the cue, and the log events the rules call for.
class Model {
public:
    std::string shownOn;
    int32_t lastRefusal = -1;
    std::vector<std::string> reports;

    void takeDown(int32_t reason) {
        if (!shownOn.empty()) {
            shownOn.clear();
            report(cueEventTakenDown, 0, reason);
            lastRefusal = -1;
        }
    }
    int32_t refuse(int32_t code) {
        if (lastRefusal != code) {
            report(cueEventRefused, code, 0);
            lastRefusal = code;
        }
        return code;
    }
    void show(const std::string &id) {
        if (shownOn.empty()) {
            report(cueEventShown, 0, 0);
        }
        shownOn = id;
        lastRefusal = -1;
    }

private:
    void report(int32_t kind, int32_t code, int32_t reason) {
        reports.push_back("report " + std::to_string(kind) + " " +
                          std::to_string(code) + " " + std::to_string(reason));
    }
};

class Run {
public:
    explicit Run(FuzzedDataProvider &input) : input(input) {
        tracker.focusIn(panelIds[0], 0, false);
    }
    void step();

private:
    FuzzedDataProvider &input;
    FocusTracker tracker{7};
    Board board;
    Cuer cuer{&tracker, &board};
    Model model;

    std::string someCueText() { return input.PickValueInArray(cueTexts); }
    void cue();
    void takeDown(int32_t reason);
};

void Run::cue() {
    const std::string up = someCueText();
    const std::string pre = someCueText();
    const std::string down = someCueText();
    const bool valid = validCue(up, pre, down);
    const std::string target = tracker.fieldId;
    const int k = panelIndex(target);
    const bool reached = tracker.live() && k >= 0 && board.panels[k].reachable;
    // Judged before the cuer acts: its own texts count only on the field
    // that shows its cue; elsewhere the panel must be empty.
    const bool busy =
        reached &&
        (board.panels[k].holdsOthers() ||
         (model.shownOn != target && board.panels[k].holdsAnything()));

    const CueResult result = cuer.cue(up, pre, down);
    FUZZ_CHECK(result.invalid == !valid);
    if (!valid) {
        return;
    }
    if (!reached) {
        FUZZ_CHECK(result.code == model.refuse(cueNoField));
        return;
    }
    const std::string was = model.shownOn;
    if (!was.empty() && was != target) {
        takeDown(cueMovedField);
    }
    if (busy) {
        takeDown(cuePanelTaken);
        FUZZ_CHECK(result.code == model.refuse(cuePanelBusy));
        return;
    }
    FUZZ_CHECK(result.code == cueShown);
    model.show(target);
    const PanelState &shown = board.panels[k].state;
    FUZZ_CHECK(shown.auxUp == up && shown.preedit == pre &&
               shown.auxDown == down);
    FUZZ_CHECK(board.pending == board.clock + 3000000);
}

// After a take-down the panel, where it can be reached, keeps nothing the
// cuer wrote.
void Run::takeDown(int32_t reason) {
    const std::string was = model.shownOn;
    model.takeDown(reason);
    if (was.empty()) {
        return;
    }
    const Panel &panel = board.panels[panelIndex(was)];
    if (panel.reachable) {
        for (const Writer w : panel.writer) {
            FUZZ_CHECK(w != Writer::cuer);
        }
    }
}

void Run::step() {
    const int k = input.ConsumeIntegralInRange<int>(0, panelCount - 1);
    const std::string &id = panelIds[k];
    Panel &panel = board.panels[k];
    const std::string was = model.shownOn;
    switch (input.ConsumeIntegralInRange<int>(0, 12)) {
    case 0:
    case 1:
    case 2:
        cue();
        break;
    case 3:
    case 4:
        panel.write(input.ConsumeIntegralInRange<int>(0, 2),
                    input.PickValueInArray(otherTexts), Writer::other);
        break;
    case 5:
        panel.state.clientPreedit =
            input.ConsumeIntegralInRange<int>(0, 3) == 0;
        panel.state.candidates = input.ConsumeIntegralInRange<int32_t>(-1, 2);
        break;
    case 6:
        panel.reachable = input.ConsumeIntegralInRange<int>(0, 3) != 0;
        break;
    case 7: {
        const std::string old = tracker.fieldId;
        if (tracker.focused && old != id) {
            tracker.focusOut(old);
            cuer.focusLost(old);
            if (old == was) {
                takeDown(cueFocusLost);
            }
        }
        tracker.focusIn(id, 0, input.ConsumeIntegralInRange<int>(0, 5) == 0);
        break;
    }
    case 8:
        tracker.focusOut(id);
        cuer.focusLost(id);
        if (id == was) {
            takeDown(cueFocusLost);
        }
        break;
    case 9:
        tracker.destroyed(id);
        cuer.destroyed(id);
        panel = Panel();
        if (id == was) {
            model.shownOn.clear();
        }
        break;
    case 10:
        if (board.pending && input.ConsumeBool()) {
            board.clock = *board.pending;
        }
        cuer.onTimer();
        takeDown(cueTimedOut);
        break;
    case 11: {
        const int32_t reason = input.ConsumeIntegralInRange<int32_t>(1, 6);
        if (reason == cueOffRequested) {
            FUZZ_CHECK(cuer.off() == 0);
        } else {
            cuer.drop(reason);
        }
        takeDown(reason);
        break;
    }
    default:
        board.clock += input.ConsumeIntegralInRange<uint64_t>(0, 10000000);
        break;
    }
    FUZZ_CHECK(cuer.active == !model.shownOn.empty());
    FUZZ_CHECK(cuer.fieldId == model.shownOn);
    FUZZ_CHECK(board.pending.has_value() == !model.shownOn.empty());
    std::vector<std::string> reports;
    for (const std::string &e : board.events) {
        if (e.rfind("report", 0) == 0) {
            reports.push_back(e);
        }
    }
    FUZZ_CHECK(reports == model.reports);
    board.events.clear();
    model.reports.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::runSteps<Run>(data, size);
}
