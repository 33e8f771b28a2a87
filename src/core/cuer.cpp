// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "cuer.h"
#include "utf8.h"

namespace vestrel {

namespace {

constexpr size_t maxCuePoints = 200;
// No code point takes more than four bytes.
constexpr size_t maxCueBytes = 4 * maxCuePoints;
constexpr uint64_t cueLifeUs = 3000000;

// A slot that shows anything other than what we put there, or nothing.
bool foreign(const std::string &shown, const std::string &ours) {
    return !shown.empty() && shown != ours;
}

} // namespace

std::string Cuer::validate(const std::string &up, const std::string &pre,
                           const std::string &down) {
    // Text in down alone is not enough: up or pre must be non-empty. An empty return value means
    // the texts are valid.
    if (up.empty() && pre.empty()) {
        return "пусты up и pre";
    }
    for (const std::string *text : {&up, &pre, &down}) {
        // The byte size is tested first, so a text over 800 bytes is turned down without being
        // decoded.
        if (text->size() > maxCueBytes ||
            decodeUtf8(*text).size() > maxCuePoints) {
            return "поле длиннее 200 кодовых точек";
        }
        if (text->find_first_of("\n\r") != std::string::npos) {
            return "перевод строки";
        }
    }
    return {};
}

bool Cuer::panelOccupied(const PanelState &panel) const {
    // A client preedit or a candidate counts as occupied even while our own cue is up.
    if (panel.clientPreedit || panel.candidates > 0) {
        return true;
    }
    if (!active) {
        return !panel.auxUp.empty() || !panel.preedit.empty() ||
               !panel.auxDown.empty();
    }
    // A slot that has become empty since we wrote it is no one else's yet.
    return foreign(panel.auxUp, ourUp) || foreign(panel.preedit, ourPre) ||
           foreign(panel.auxDown, ourDown);
}

CueResult Cuer::refuse(int32_t code) {
    // Repeats of one code are reported once: refusals 3, 3, 4 give two reports. The caller still
    // gets the code every time.
    if (lastRefusal != code) {
        port->reportCue({cueEventRefused, code, 0});
        lastRefusal = code;
    }
    CueResult result;
    result.code = code;
    return result;
}

CueResult Cuer::cue(const std::string &up, const std::string &pre,
                    const std::string &down) {
    CueResult result;
    result.message = validate(up, pre, down);
    if (!result.message.empty()) {
        result.invalid = true;
        return result;
    }
    if (!tracker->live()) {
        return refuse(cueNoField);
    }
    const std::string target = tracker->fieldId;
    if (target.empty()) {
        return refuse(cueNoField);
    }
    const PanelState panel = port->panelState(target);
    if (!panel.found) {
        return refuse(cueNoField);
    }
    // Taking the cue off the old field also drops active, so the check below wants the new field's
    // panel entirely empty instead of comparing it with our old texts.
    if (active && fieldId != target) {
        clearOurs(cueMovedField);
    }
    if (panelOccupied(panel)) {
        // Foreign text in one slot ends the whole cue. clearOurs resets lastRefusal, so the busy
        // refusal that follows is reported.
        if (active) {
            clearOurs(cuePanelTaken);
        }
        return refuse(cuePanelBusy);
    }

    PanelWrite write;
    // Only differing slots are written. With up "a" and pre "b" showing, a new cue of "a" and an
    // empty pre sets just setPre, and the empty text clears that slot.
    write.setUp = panel.auxUp != up;
    write.setPre = panel.preedit != pre;
    write.setDown = panel.auxDown != down;
    write.up = up;
    write.pre = pre;
    write.down = down;
    if (write.setUp || write.setPre || write.setDown) {
        port->showPanel(target, write);
    }
    const bool wasActive = active;
    active = true;
    fieldId = target;
    ourUp = up;
    ourPre = pre;
    ourDown = down;
    lastRefusal = -1;
    port->armCue(port->now() + cueLifeUs);
    // Renewing a cue in the same field re-arms the timer but is not reported as shown again.
    if (!wasActive) {
        port->reportCue({cueEventShown, 0, 0});
    }
    return result;
}

void Cuer::clearOurs(int32_t reason) {
    if (!active) {
        return;
    }
    const PanelState panel = port->panelState(fieldId);
    if (panel.found) {
        PanelWrite write;
        // A slot is selected only while it still holds our text; write's own texts stay empty,
        // which clears it. With ourUp "a" but "x" on the panel, "x" stays.
        write.setUp = !ourUp.empty() && panel.auxUp == ourUp;
        write.setPre = !ourPre.empty() && panel.preedit == ourPre;
        write.setDown = !ourDown.empty() && panel.auxDown == ourDown;
        if (write.setUp || write.setPre || write.setDown) {
            port->showPanel(fieldId, write);
        }
    }
    // Must follow the panel work, which still needs fieldId and our texts.
    forget();
    port->reportCue({cueEventTakenDown, 0, reason});
    lastRefusal = -1;
}

void Cuer::forget() {
    active = false;
    fieldId.clear();
    ourUp.clear();
    ourPre.clear();
    ourDown.clear();
    port->disarmCue();
}

int32_t Cuer::off() {
    clearOurs(cueOffRequested);
    return 0;
}

void Cuer::drop(int32_t reason) {
    clearOurs(reason);
}

void Cuer::onTimer() {
    clearOurs(cueTimedOut);
}

void Cuer::focusLost(const std::string &id) {
    if (active && id == fieldId) {
        clearOurs(cueFocusLost);
    }
}

void Cuer::destroyed(const std::string &id) {
    // The field is gone, so the state and the timer are dropped without a panel write or a report.
    if (active && id == fieldId) {
        forget();
    }
}

} // namespace vestrel
