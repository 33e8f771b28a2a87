// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The vestrel addon: a D-Bus object through which the owner of
// vestrel.Vestrel puts text into the focused field, and the wiring of the
// framework's events, timers and bus into the framework-free core.
#include "chords.h"
#include "cuer.h"
#include "focustracker.h"
#include "guards.h"
#include "inserter.h"
#include "keyroutes.h"
#include "kinds.h"
#include "querymemo.h"
#include "textrules.h"
#include "undoapps.h"
#include "utf8.h"
#include "waylandflusher.h"

#include <dbus_public.h>
#include <fcitx-utils/dbus/bus.h>
#include <fcitx-utils/dbus/message.h>
#include <fcitx-utils/dbus/objectvtable.h>
#include <fcitx-utils/dbus/servicewatcher.h>
#include <fcitx-utils/event.h>
#include <fcitx-utils/handlertable.h>
#include <fcitx-utils/log.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addoninstance.h>
#include <fcitx/addonmanager.h>
#include <fcitx/candidatelist.h>
#include <fcitx/event.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputpanel.h>
#include <fcitx/instance.h>
#include <fcitx/userinterface.h>
#include <fcitx/userinterfacemanager.h>
#include <systemd/sd-event.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using vestrel::guarded;
using vestrel::guardedMethod;

FCITX_DEFINE_LOG_CATEGORY(vestrel_log, "vestrel");
#define VESTREL_DEBUG() FCITX_LOGC(vestrel_log, Debug)
#define VESTREL_INFO() FCITX_LOGC(vestrel_log, Info)
#define VESTREL_ERROR() FCITX_LOGC(vestrel_log, Error)

constexpr char objectPath[] = "/vestrel/Input";
constexpr char interfaceName[] = "vestrel.Input1";
constexpr char ownerName[] = "vestrel.Vestrel";
constexpr char accessDeniedError[] = "org.freedesktop.DBus.Error.AccessDenied";
constexpr char invalidArgsError[] = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr uint64_t ownerQueryUs = 500000;
constexpr uint64_t timerAccuracyUs = 1000;

// The context's UUID as 32 lowercase hexadecimal digits; computed for every
// event, key presses included.
std::string fieldIdOf(const fcitx::InputContext *ic) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    for (uint8_t byte : ic->uuid()) {
        id += digits[byte >> 4];
        id += digits[byte & 0xF];
    }
    return id;
}

fcitx::InputContext *
resolve(const fcitx::TrackableObjectReference<fcitx::InputContext> &ref,
        const std::string &fieldId) {
    auto *ic = ref.get();
    return ic && fieldIdOf(ic) == fieldId ? ic : nullptr;
}

// A view of the framework's own text: nothing is copied.
vestrel::Surround viewOf(fcitx::InputContext *ic, uint64_t revision) {
    const auto &text = ic->surroundingText();
    vestrel::Surround surround;
    surround.revision = revision;
    surround.valid = text.isValid();
    if (surround.valid) {
        // The framework takes a text only if it is valid UTF-8.
        surround.wellFormed = true;
        surround.text = text.text();
        surround.cursor = text.cursor();
        surround.anchor = text.anchor();
    }
    return surround;
}

// The client asks for the input method to be off in this field.
bool inputMethodOffIn(fcitx::CapabilityFlags flags) {
    return flags.test(fcitx::CapabilityFlag::Disable);
}

// Disabled first, so that a loop still running can no longer call it.
struct EventSourceRelease {
    void operator()(sd_event_source *source) const {
        sd_event_source_disable_unref(source);
    }
};
using LoopSource = std::unique_ptr<sd_event_source, EventSourceRelease>;

class VestrelAddon;

class InputObject : public fcitx::dbus::ObjectVTable<InputObject> {
public:
    explicit InputObject(VestrelAddon *addon) : addon(addon) {}

    std::tuple<int32_t, bool, std::vector<std::string>, std::string,
               std::string, std::string>
    context();
    std::tuple<int32_t, std::string, std::string> around();
    std::tuple<int32_t, int32_t, int32_t> commit(int32_t number,
                                                 const std::string &text,
                                                 int32_t chunk,
                                                 int32_t pauseMs);
    int32_t undoCheck(int32_t number);
    int32_t undo(int32_t number, const std::string &inserted,
                 const std::string &replacement);
    int32_t cue(const std::string &up, const std::string &pre,
                const std::string &down);
    int32_t cueOff();
    std::tuple<int32_t, int32_t> key(int32_t number, const std::string &keys);

private:
    void requireArguments(const char *method);

    VestrelAddon *addon;
    FCITX_OBJECT_VTABLE_METHOD(context, "Context", "", "ibassss");
    FCITX_OBJECT_VTABLE_METHOD(around, "Around", "", "iss");
    FCITX_OBJECT_VTABLE_METHOD(commit, "Commit", "isii", "iii");
    FCITX_OBJECT_VTABLE_METHOD(undoCheck, "UndoCheck", "i", "i");
    FCITX_OBJECT_VTABLE_METHOD(undo, "Undo", "iss", "i");
    FCITX_OBJECT_VTABLE_METHOD(cue, "Cue", "sss", "i");
    FCITX_OBJECT_VTABLE_METHOD(cueOff, "CueOff", "", "i");
    FCITX_OBJECT_VTABLE_METHOD(key, "Key", "is", "ii");

public:
    FCITX_OBJECT_VTABLE_SIGNAL(focus, "Focus", "ib");
    FCITX_OBJECT_VTABLE_SIGNAL(committed, "Committed", "iiii");
    FCITX_OBJECT_VTABLE_SIGNAL(keysShown, "KeysShown", "i");
};

class VestrelAddon : public fcitx::AddonInstance,
                     public vestrel::Port,
                     public vestrel::CuePort {
    friend class InputObject;

public:
    explicit VestrelAddon(fcitx::Instance *instance);
    ~VestrelAddon() override;

    void checkCaller();

    uint64_t now() override;
    bool hasFocus(const std::string &fieldId) override;
    void commitText(const std::string &fieldId,
                    const std::string &text) override;
    bool undoSupported(const std::string &fieldId) override;
    vestrel::Surround surround(const std::string &fieldId) override;
    void deleteBefore(const std::string &fieldId, uint32_t n) override;
    void reportTicket(const vestrel::TicketReport &report) override;
    void armTimer(uint64_t deadline) override;
    void disarmTimer() override;
    void emitCommitted(int32_t job, int32_t code, int32_t delivered,
                       int32_t total) override;
    vestrel::PanelState panelState(const std::string &fieldId) override;
    void showPanel(const std::string &fieldId,
                   const vestrel::PanelWrite &write) override;
    void armCue(uint64_t deadline) override;
    void disarmCue() override;
    void reportCue(const vestrel::CueReport &report) override;
    void reportCommit(const vestrel::CommitReport &report) override;
    bool carriesModifiers(const std::string &fieldId) override;
    void forwardKeys(const std::string &fieldId,
                     const std::vector<vestrel::Chord> &chords) override;
    void reportKeys(const vestrel::KeyReport &report) override;

private:
    static int onLoopExit(sd_event_source *source, void *userdata);
    void deferTickets();
    static int onTicketDue(sd_event_source *source, void *userdata);
    template <typename Expiry>
    std::unique_ptr<fcitx::EventSourceTime> makeTimer(const char *name,
                                                      Expiry expiry);
    void insertionExpired();
    void findBus();
    void watchOwner();
    void addExitHook();
    void focusChanged(int32_t number, bool live, uint32_t kinds);
    void ownerChanged(const std::string &newOwner);
    void stopJobAndFlush();
    void watchEvents();
    void fieldReported(const std::string &fieldId);
    fcitx::InputContext *reachableField() const;
    vestrel::Surround surroundOf(fcitx::InputContext *ic) const;
    fcitx::InputContext *cueContext(const std::string &fieldId) const;
    bool canSignal() const;

    fcitx::Instance *instance;
    FCITX_ADDON_DEPENDENCY_LOADER(dbus, instance->addonManager());
    FCITX_ADDON_DEPENDENCY_LOADER(wayland, instance->addonManager());
    vestrel::FocusTracker tracker;
    vestrel::Inserter inserter;
    vestrel::Cuer cuer;
    InputObject inputObject;
    fcitx::dbus::Bus *bus = nullptr;
    std::string owner;
    // Set by the owner watch's first answer: from then on an empty owner
    // means that nobody owns the name, and the bus is never asked again.
    bool ownerKnown = false;
    fcitx::TrackableObjectReference<fcitx::InputContext> focusedRef;
    // Moved on by every surrounding-text update of any context; see
    // watchEvents.
    uint64_t textRevision = 1;
    vestrel::QueryMemo queries;
    std::unique_ptr<fcitx::dbus::ServiceWatcher> serviceWatcher;
    std::unique_ptr<fcitx::dbus::ServiceWatcherEntry> ownerWatch;
    std::unique_ptr<fcitx::EventSourceTime> timer;
    std::unique_ptr<fcitx::EventSourceTime> cueTimer;
    fcitx::TrackableObjectReference<fcitx::InputContext> cueRef;
    LoopSource exitSource;
    LoopSource ticketSource;
    std::vector<std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>>>
        eventWatchers;
    // Declared last so that its callbacks go first.
    vestrel::WaylandFlusher waylandFlusher;
};

int32_t drawFirstNumber() {
    std::random_device device("default");
    return vestrel::firstNumber(device());
}

VestrelAddon::VestrelAddon(fcitx::Instance *instance)
    : instance(instance), tracker(drawFirstNumber()), inserter(tracker, *this),
      cuer(&tracker, this), inputObject(this) {
    findBus();
    bool registered = false;
    if (bus) {
        registered =
            bus->addObjectVTable(objectPath, interfaceName, inputObject);
    }
    VESTREL_INFO() << "Vestrel: модуль загружен, fcitx5 "
                   << fcitx::Instance::version() << ", объект " << objectPath
                   << (registered ? " на шине"
                                  : " НЕ на шине: ни вызовов, ни сигналов");
    watchOwner();
    timer = makeTimer("таймере вставки", [this] { insertionExpired(); });
    cueTimer = makeTimer("таймере подсказки", [this] { cuer.onTimer(); });
    addExitHook();
    deferTickets();
    tracker.onFocus = [this](int32_t number, bool live, uint32_t kinds) {
        focusChanged(number, live, kinds);
    };
    watchEvents();
    waylandFlusher.follow(wayland());
}

VestrelAddon::~VestrelAddon() {
    exitSource.reset();
    ticketSource.reset();
    guarded("выгрузке", [this] { stopJobAndFlush(); });
    VESTREL_INFO() << "Vestrel: модуль выгружен";
}

// A missing "dbus" addon counts as an addon without a bus.
void VestrelAddon::findBus() {
    if (auto *dbusAddon = dbus()) {
        bus = dbusAddon->call<fcitx::IDBusModule::bus>();
    }
}

void VestrelAddon::watchOwner() {
    if (!bus) {
        return;
    }
    serviceWatcher = std::make_unique<fcitx::dbus::ServiceWatcher>(*bus);
    ownerWatch = serviceWatcher->watchService(
        ownerName, [this](const std::string &, const std::string &,
                          const std::string &newOwner) {
            guarded("слежке за владельцем",
                    [this, &newOwner] { ownerChanged(newOwner); });
        });
}

void VestrelAddon::ownerChanged(const std::string &newOwner) {
    if (newOwner != owner) {
        // The job and the cue were the old owner's; while `owner` still
        // names it, the job's last Committed goes to that peer alone.
        inserter.stop();
        cuer.drop(vestrel::cueOwnerChanged);
    }
    owner = newOwner;
    ownerKnown = true;
}

void VestrelAddon::addExitHook() {
    if (std::string(fcitx::EventLoop::impl()) != "sd-event") {
        return;
    }
    auto *loop = static_cast<sd_event *>(instance->eventLoop().nativeHandle());
    sd_event_source *source = nullptr;
    if (sd_event_add_exit(loop, &source, &VestrelAddon::onLoopExit, this) >=
        0) {
        exitSource.reset(source);
        // sd-bus closes the bus from an exit source of normal priority: the
        // hook runs before it, while the last signals can still go out.
        sd_event_source_set_priority(source, SD_EVENT_PRIORITY_IMPORTANT);
    }
}

// A one-piece Commit's undo ticket copies the field's text before the
// cursor, a megabyte at most: it is made once the reply has gone, so the
// caller does not wait for it. The source outranks every other source of
// the loop, all at the default priority, so it runs before anything can
// change the field's text.
void VestrelAddon::deferTickets() {
    if (std::string(fcitx::EventLoop::impl()) != "sd-event") {
        return;
    }
    auto *loop = static_cast<sd_event *>(instance->eventLoop().nativeHandle());
    sd_event_source *source = nullptr;
    if (sd_event_add_defer(loop, &source, &VestrelAddon::onTicketDue, this) <
        0) {
        return;
    }
    ticketSource.reset(source);
    sd_event_source_set_priority(source, SD_EVENT_PRIORITY_IMPORTANT);
    sd_event_source_set_enabled(source, SD_EVENT_OFF);
    inserter.defersTickets = true;
}

int VestrelAddon::onTicketDue(sd_event_source *, void *userdata) {
    auto *self = static_cast<VestrelAddon *>(userdata);
    guarded("билете отмены", [self] { self->inserter.makeDeferredTicket(); });
    return 0;
}

// The loop is ending: the owner must learn how far a running job got before
// the bus goes quiet, and the cue must not outlive the session.
int VestrelAddon::onLoopExit(sd_event_source *, void *userdata) {
    auto *self = static_cast<VestrelAddon *>(userdata);
    guarded("конце цикла", [self] {
        self->stopJobAndFlush();
        self->cuer.drop(vestrel::cueLoopEnding);
        // A client that draws its own panel is told over the bus.
        if (self->bus) {
            self->bus->flush();
        }
    });
    return 0;
}

void VestrelAddon::stopJobAndFlush() {
    if (!inserter.running) {
        return;
    }
    inserter.stop();
    if (bus) {
        bus->flush();
    }
}

bool VestrelAddon::canSignal() const {
    return inputObject.isRegistered() && !owner.empty();
}

void VestrelAddon::focusChanged(int32_t number, bool live, uint32_t kinds) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%x", kinds);
    VESTREL_DEBUG() << "номер фокуса " << number << ", в поле "
                    << (live ? "да" : "нет") << ", kinds " << hex;
    if (canSignal()) {
        inputObject.focusTo(owner, number, live);
    }
}

void VestrelAddon::watchEvents() {
    using fcitx::EventType;
    using fcitx::InputContext;
    using Phase = fcitx::EventWatcherPhase;
    using Event = fcitx::Event;

    // A context's surrounding text is written only through setText,
    // setCursor, invalidate and deleteText. Every frontend of the framework
    // (D-Bus, Fcitx 4, IBus, both Wayland ones; XIM carries none) follows
    // its writes with updateSurroundingText, which posts this event; of the
    // engines and modules only Anthy writes, by deleteText, which changes
    // the size or the cursor, and Sight compares those too. Counted in the
    // first phase open to addons, before an input method could filter the
    // event out; an exiting instance posts no events, so its revision is
    // never trusted (surroundOf).
    eventWatchers.push_back(instance->watchEvent(
        EventType::InputContextSurroundingTextUpdated, Phase::PreInputMethod,
        [this](Event &) { ++textRevision; }));

    auto on = [this](EventType type, Phase phase, const char *name,
                     auto handler) {
        eventWatchers.push_back(instance->watchEvent(
            type, phase, [this, name, handler](Event &event) {
                guarded(name, [this, &handler, &event] {
                    auto *ic = static_cast<fcitx::InputContextEvent &>(event)
                                   .inputContext();
                    handler(event, ic, fieldIdOf(ic));
                });
            }));
    };

    on(EventType::InputContextFocusIn, Phase::PostInputMethod, "фокусе",
       [this](Event &, InputContext *ic, const std::string &id) {
           const auto flags = ic->capabilityFlags();
           tracker.focusIn(id, vestrel::kindsOf(flags.toInteger()),
                           inputMethodOffIn(flags));
           focusedRef = ic->watch();
       });
    on(EventType::InputContextFocusOut, Phase::PostInputMethod, "потере фокуса",
       [this](Event &, InputContext *, const std::string &id) {
           tracker.focusOut(id);
           inserter.focusLost(id);
           cuer.focusLost(id);
       });
    on(EventType::InputContextDestroyed, Phase::PostInputMethod,
       "уничтожении поля",
       [this](Event &, InputContext *, const std::string &id) {
           tracker.destroyed(id);
           inserter.focusLost(id);
           cuer.destroyed(id);
       });
    on(EventType::InputContextCapabilityChanged, Phase::PostInputMethod,
       "смене возможностей",
       [this](Event &event, InputContext *, const std::string &id) {
           const auto flags =
               static_cast<fcitx::CapabilityChangedEvent &>(event).newFlags();
           tracker.kindsChanged(id, vestrel::kindsOf(flags.toInteger()),
                                inputMethodOffIn(flags));
       });
    on(EventType::InputContextSurroundingTextUpdated, Phase::PostInputMethod,
       "обновлении текста",
       [this](Event &, InputContext *ic, const std::string &id) {
           inserter.surroundUpdated(id, surroundOf(ic));
       });
    on(EventType::InputContextKeyEvent, Phase::PreInputMethod, "клавише",
       [this](Event &event, InputContext *, const std::string &id) {
           const auto &key = static_cast<fcitx::KeyEvent &>(event);
           inserter.keyEvent(id, key.isRelease(), key.key().isModifier());
       });
    on(EventType::InputContextReset, Phase::PreInputMethod, "сбросе",
       [this](Event &, InputContext *, const std::string &id) {
           inserter.resetEvent(id);
           fieldReported(id);
       });
    on(EventType::InputContextCursorRectChanged, Phase::PostInputMethod,
       "смене места курсора",
       [this](Event &, InputContext *, const std::string &id) {
           fieldReported(id);
       });
}

// A client tells nothing when it has handled a forwarded key; a key that
// changed its field shows in what it reports next.
void VestrelAddon::fieldReported(const std::string &fieldId) {
    if (inserter.showsKeys(fieldId) && canSignal()) {
        inputObject.keysShownTo(owner, tracker.number);
    }
}

void VestrelAddon::checkCaller() {
    auto *message = inputObject.currentMessage();
    const std::string sender = message ? message->sender() : std::string();
    if (owner.empty() && !ownerKnown && bus) {
        owner = bus->serviceOwner(ownerName, ownerQueryUs);
    }
    if (owner.empty() || sender != owner) {
        throw fcitx::dbus::MethodCallError(
            accessDeniedError, "звать может только владелец vestrel.Vestrel");
    }
}

uint64_t VestrelAddon::now() {
    return fcitx::now(CLOCK_MONOTONIC);
}

bool VestrelAddon::hasFocus(const std::string &fieldId) {
    auto *ic = resolve(focusedRef, fieldId);
    return ic && ic->hasFocus();
}

void VestrelAddon::commitText(const std::string &fieldId,
                              const std::string &text) {
    if (auto *ic = resolve(focusedRef, fieldId)) {
        ic->commitString(text);
        waylandFlusher.flush(ic);
    }
}

bool VestrelAddon::undoSupported(const std::string &fieldId) {
    auto *ic = resolve(focusedRef, fieldId);
    return ic && vestrel::undoField(ic->program(), ic->display());
}

vestrel::Surround VestrelAddon::surround(const std::string &fieldId) {
    auto *ic = resolve(focusedRef, fieldId);
    return ic ? surroundOf(ic) : vestrel::Surround();
}

vestrel::Surround VestrelAddon::surroundOf(fcitx::InputContext *ic) const {
    return viewOf(ic, instance->exiting() ? 0 : textRevision);
}

void VestrelAddon::deleteBefore(const std::string &fieldId, uint32_t n) {
    if (auto *ic = resolve(focusedRef, fieldId)) {
        ic->deleteSurroundingText(-static_cast<int32_t>(n), n);
        waylandFlusher.flush(ic);
    }
}

void VestrelAddon::reportTicket(const vestrel::TicketReport &report) {
    switch (report.kind) {
    case vestrel::ticketEventUndo:
        VESTREL_INFO() << "Undo: номер " << report.number << ", код "
                       << report.code << ", вставка " << report.insertion
                       << ", обновлений " << report.updates;
        break;
    case vestrel::ticketEventExpiry:
        VESTREL_DEBUG() << "квитанция погасла: вставка " << report.insertion
                        << ", обновлений " << report.updates
                        << ", первое не на месте " << report.firstMisplaced
                        << ", причина " << report.reason;
        break;
    case vestrel::ticketEventLatency:
    default:
        VESTREL_DEBUG() << "клавиша → обновление: вставка " << report.insertion
                        << ", " << report.latencyUs << " мкс";
        break;
    }
}

// Made once and switched off; arming sets the deadline and turns it on for
// one expiry.
template <typename Expiry>
std::unique_ptr<fcitx::EventSourceTime>
VestrelAddon::makeTimer(const char *name, Expiry expiry) {
    auto event = instance->eventLoop().addTimeEvent(
        CLOCK_MONOTONIC, 0, timerAccuracyUs,
        [name, expiry](fcitx::EventSourceTime *, uint64_t) {
            guarded(name, expiry);
            return true;
        });
    event->setEnabled(false);
    return event;
}

// A job left running without its timer would hold every later Commit at
// code 4: a failed expiry ends it.
void VestrelAddon::insertionExpired() {
    if (!guarded("таймере вставки", [this] { inserter.onTimer(); })) {
        inserter.stop();
    }
}

void VestrelAddon::armTimer(uint64_t deadline) {
    timer->setTime(deadline);
    timer->setOneShot();
}

void VestrelAddon::disarmTimer() {
    timer->setEnabled(false);
}

void VestrelAddon::emitCommitted(int32_t job, int32_t code, int32_t delivered,
                                 int32_t total) {
    if (canSignal()) {
        inputObject.committedTo(owner, job, code, delivered, total);
    }
}

fcitx::InputContext *
VestrelAddon::cueContext(const std::string &fieldId) const {
    if (auto *ic = resolve(focusedRef, fieldId)) {
        return ic;
    }
    return resolve(cueRef, fieldId);
}

vestrel::PanelState VestrelAddon::panelState(const std::string &fieldId) {
    auto *ic = cueContext(fieldId);
    if (!ic) {
        return {};
    }
    const auto &panel = ic->inputPanel();
    vestrel::PanelState state;
    state.found = true;
    state.auxUp = panel.auxUp().toString();
    state.preedit = panel.preedit().toString();
    state.auxDown = panel.auxDown().toString();
    state.clientPreedit = !panel.clientPreedit().toString().empty();
    if (auto list = panel.candidateList()) {
        state.candidates = list->size();
    }
    return state;
}

void VestrelAddon::showPanel(const std::string &fieldId,
                             const vestrel::PanelWrite &write) {
    auto *ic = cueContext(fieldId);
    if (!ic) {
        return;
    }
    auto &panel = ic->inputPanel();
    if (write.setUp) {
        panel.setAuxUp(fcitx::Text(write.up));
    }
    if (write.setPre) {
        panel.setPreedit(fcitx::Text(write.pre));
    }
    if (write.setDown) {
        panel.setAuxDown(fcitx::Text(write.down));
    }
    if (instance->exiting()) {
        // An exiting instance drops posted events, panel updates included:
        // the update goes to the user interface or the client directly.
        auto &ui = instance->userInterfaceManager();
        ui.update(fcitx::UserInterfaceComponent::InputPanel, ic);
        ui.flush();
    } else {
        // The panel of a native Wayland context is the daemon's own
        // window on that context's connection: updated now, it is drawn
        // before the flush below instead of a turn of the loop later,
        // outside any flush of ours.
        ic->updateUserInterface(fcitx::UserInterfaceComponent::InputPanel,
                                waylandFlusher.native(ic));
    }
    waylandFlusher.flush(ic);
    cueRef = ic->watch();
}

void VestrelAddon::armCue(uint64_t deadline) {
    cueTimer->setTime(deadline);
    cueTimer->setOneShot();
}

void VestrelAddon::disarmCue() {
    cueTimer->setEnabled(false);
}

void VestrelAddon::reportCue(const vestrel::CueReport &report) {
    switch (report.kind) {
    case vestrel::cueEventShown:
        VESTREL_INFO() << "строка у курсора: показана";
        break;
    case vestrel::cueEventRefused:
        VESTREL_INFO() << "строка у курсора: отказ, код " << report.code;
        break;
    case vestrel::cueEventTakenDown:
    default:
        VESTREL_INFO() << "строка у курсора: снята, причина " << report.reason;
        break;
    }
}

void VestrelAddon::reportCommit(const vestrel::CommitReport &report) {
    std::string line = "Commit: номер " + std::to_string(report.number);
    if (report.invalidArgs) {
        line += ", InvalidArgs";
    } else {
        if (report.job != 0) {
            line += ", задание " + std::to_string(report.job);
        }
        line += ", код " + std::to_string(report.code);
        const bool refused = report.code == vestrel::commitStaleFocus ||
                             report.code == vestrel::commitNoFocus ||
                             report.code == vestrel::commitBusy;
        if (!report.secret && !refused) {
            line += ", отдано " + std::to_string(report.delivered) + " из " +
                    std::to_string(report.total);
            if (report.chunksTotal > 1) {
                line += ", кусков " + std::to_string(report.chunksDone) +
                        " из " + std::to_string(report.chunksTotal) +
                        ", наибольшее опоздание " +
                        std::to_string(report.maxLateUs) + " мкс";
            }
        }
    }
    VESTREL_INFO() << line;
}

bool VestrelAddon::carriesModifiers(const std::string &fieldId) {
    auto *ic = resolve(focusedRef, fieldId);
    return ic && vestrel::keepsModifiers(ic->frontend());
}

void VestrelAddon::forwardKeys(const std::string &fieldId,
                               const std::vector<vestrel::Chord> &chords) {
    auto *ic = resolve(focusedRef, fieldId);
    if (!ic) {
        return;
    }
    const bool release = !vestrel::releasesItself(ic->frontend());
    for (const auto &chord : chords) {
        const fcitx::Key key(static_cast<fcitx::KeySym>(chord.sym),
                             fcitx::KeyStates(chord.states));
        ic->forwardKey(key, false);
        if (release) {
            ic->forwardKey(key, true);
        }
    }
    waylandFlusher.flush(ic);
}

// Never the keys themselves: a typer may send a password as keys into a
// field that does not say it is secret.
void VestrelAddon::reportKeys(const vestrel::KeyReport &report) {
    std::string line = "Key: номер " + std::to_string(report.number);
    if (report.invalidArgs) {
        line += ", InvalidArgs";
    } else {
        line += ", код " + std::to_string(report.code);
        if (!report.secret) {
            line += ", сочетаний " + std::to_string(report.chords);
        }
    }
    VESTREL_INFO() << line;
}

// The tracker's field, when it has focus, is live and is still the context
// the ports reach.
fcitx::InputContext *VestrelAddon::reachableField() const {
    auto *ic = focusedRef.get();
    return ic && tracker.live() && fieldIdOf(ic) == tracker.fieldId &&
                   ic->hasFocus()
               ? ic
               : nullptr;
}

std::tuple<int32_t, bool, std::vector<std::string>, std::string, std::string,
           std::string>
InputObject::context() {
    return guardedMethod("Context", [this] {
        addon->checkCaller();
        const auto &tracker = addon->tracker;
        auto *ic = addon->reachableField();
        if (!ic) {
            return std::make_tuple(tracker.number, false,
                                   std::vector<std::string>(), std::string(),
                                   std::string(), std::string("unknown"));
        }
        return std::make_tuple(
            tracker.number, true, vestrel::kindNames(tracker.kinds),
            ic->program(), std::string(ic->frontend()),
            addon->queries.posOf(tracker.fieldId, addon->surroundOf(ic)));
    });
}

std::tuple<int32_t, std::string, std::string> InputObject::around() {
    return guardedMethod("Around", [this] {
        addon->checkCaller();
        const auto &tracker = addon->tracker;
        auto *ic = addon->reachableField();
        if (!ic || vestrel::secretField(tracker.kinds)) {
            return std::make_tuple(tracker.number, std::string("unknown"),
                                   std::string("unknown"));
        }
        const auto &[before, after] =
            addon->queries.aroundOf(tracker.fieldId, addon->surroundOf(ic));
        return std::make_tuple(tracker.number, before, after);
    });
}

// The framework still runs a method whose arguments it could not all read
// (a string with a noncharacter, which the bus relays), with empty values
// for the rest: such a call must not run at all.
void InputObject::requireArguments(const char *method) {
    auto *message = currentMessage();
    if (message && !*message) {
        VESTREL_INFO() << method << ": аргументы не прочитаны, InvalidArgs";
        throw fcitx::dbus::MethodCallError(invalidArgsError,
                                           "не удалось прочитать аргументы");
    }
}

std::tuple<int32_t, int32_t, int32_t>
InputObject::commit(int32_t number, const std::string &text, int32_t chunk,
                    int32_t pauseMs) {
    return guardedMethod("Commit", [&] {
        addon->checkCaller();
        requireArguments("Commit");
        addon->cuer.drop(vestrel::cueInsertion);
        const auto result =
            addon->inserter.commit(number, text, chunk, pauseMs);
        if (addon->inserter.hasDeferredTicket()) {
            sd_event_source_set_enabled(addon->ticketSource.get(),
                                        SD_EVENT_ONESHOT);
        }
        if (result.invalid) {
            throw fcitx::dbus::MethodCallError(invalidArgsError,
                                               result.message.c_str());
        }
        return std::make_tuple(result.code, result.job, result.delivered);
    });
}

int32_t InputObject::undoCheck(int32_t number) {
    return guardedMethod("UndoCheck", [&] {
        addon->checkCaller();
        requireArguments("UndoCheck");
        return addon->inserter.undoCheck(number);
    });
}

int32_t InputObject::undo(int32_t number, const std::string &inserted,
                          const std::string &replacement) {
    return guardedMethod("Undo", [&] {
        addon->checkCaller();
        requireArguments("Undo");
        addon->cuer.drop(vestrel::cueInsertion);
        const auto result = addon->inserter.undo(number, inserted, replacement);
        if (result.invalid) {
            throw fcitx::dbus::MethodCallError(invalidArgsError,
                                               result.message.c_str());
        }
        return result.code;
    });
}

int32_t InputObject::cue(const std::string &up, const std::string &pre,
                         const std::string &down) {
    return guardedMethod("Cue", [&] {
        addon->checkCaller();
        requireArguments("Cue");
        const auto result = addon->cuer.cue(up, pre, down);
        if (result.invalid) {
            throw fcitx::dbus::MethodCallError(invalidArgsError,
                                               result.message.c_str());
        }
        return result.code;
    });
}

int32_t InputObject::cueOff() {
    return guardedMethod("CueOff", [this] {
        addon->checkCaller();
        return addon->cuer.off();
    });
}

std::tuple<int32_t, int32_t> InputObject::key(int32_t number,
                                              const std::string &keys) {
    return guardedMethod("Key", [&] {
        addon->checkCaller();
        requireArguments("Key");
        addon->cuer.drop(vestrel::cueInsertion);
        const auto result =
            addon->inserter.keys(number, vestrel::parseChords(keys));
        if (result.invalid) {
            throw fcitx::dbus::MethodCallError(invalidArgsError,
                                               result.message.c_str());
        }
        return std::make_tuple(result.code, result.sent);
    });
}

class VestrelAddonFactory : public fcitx::AddonFactory {
public:
    fcitx::AddonInstance *create(fcitx::AddonManager *manager) override {
        return new VestrelAddon(manager->instance());
    }
};

} // namespace

// Written here, so that the line carries this file's name as every other
// line of the addon does.
void vestrel::logFailure(const char *where, const char *what) {
    VESTREL_ERROR() << "сбой в " << where << ": " << what;
}

FCITX_ADDON_FACTORY(VestrelAddonFactory);
