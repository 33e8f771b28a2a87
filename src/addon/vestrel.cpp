// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The vestrel addon: a D-Bus object through which the owner of
// vestrel.Vestrel puts text into the focused field, and the wiring of the
// framework's events, timers and bus into the framework-free core.
#include "cuer.h"
#include "focustracker.h"
#include "inserter.h"
#include "kinds.h"
#include "textrules.h"
#include "utf8.h"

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
#include <systemd/sd-event.h>
#include <wayland-client.h>
#include <wayland_public.h>

#include <cstdio>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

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

vestrel::Surround surroundOf(fcitx::InputContext *ic) {
    const auto &text = ic->surroundingText();
    vestrel::Surround surround;
    surround.valid = text.isValid();
    if (surround.valid) {
        surround.text = text.text();
        surround.cursor = text.cursor();
        surround.anchor = text.anchor();
    }
    return surround;
}

bool disabledBy(fcitx::CapabilityFlags flags) {
    return flags.test(fcitx::CapabilityFlag::Disable);
}

// Anything but a method-call error escaping a method body, an event watcher
// or a timer would abort the whole daemon: stop it here and say so once.
void logFailure(const char *where, const char *what) {
    VESTREL_ERROR() << "сбой в " << where << ": " << what;
}

template <typename Body> auto guardedMethod(const char *method, Body &&body) {
    try {
        return body();
    } catch (const fcitx::dbus::MethodCallError &) {
        throw;
    } catch (const std::bad_alloc &) {
        logFailure(method, "не хватило памяти");
        throw fcitx::dbus::MethodCallError(
            "org.freedesktop.DBus.Error.NoMemory", "не хватило памяти");
    } catch (const std::exception &e) {
        logFailure(method, e.what());
        throw fcitx::dbus::MethodCallError("org.freedesktop.DBus.Error.Failed",
                                           e.what());
    } catch (...) {
        logFailure(method, "неизвестное исключение");
        throw fcitx::dbus::MethodCallError("org.freedesktop.DBus.Error.Failed",
                                           "неизвестное исключение");
    }
}

template <typename Body> void guarded(const char *where, Body &&body) noexcept {
    try {
        body();
    } catch (const std::exception &e) {
        logFailure(where, e.what());
    } catch (...) {
        logFailure(where, "неизвестное исключение");
    }
}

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

private:
    VestrelAddon *addon;
    FCITX_OBJECT_VTABLE_METHOD(context, "Context", "", "ibassss");
    FCITX_OBJECT_VTABLE_METHOD(around, "Around", "", "iss");
    FCITX_OBJECT_VTABLE_METHOD(commit, "Commit", "isii", "iii");
    FCITX_OBJECT_VTABLE_METHOD(undoCheck, "UndoCheck", "i", "i");
    FCITX_OBJECT_VTABLE_METHOD(undo, "Undo", "iss", "i");
    FCITX_OBJECT_VTABLE_METHOD(cue, "Cue", "sss", "i");
    FCITX_OBJECT_VTABLE_METHOD(cueOff, "CueOff", "", "i");

public:
    FCITX_OBJECT_VTABLE_SIGNAL(focus, "Focus", "ib");
    FCITX_OBJECT_VTABLE_SIGNAL(committed, "Committed", "iiii");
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

private:
    static int onLoopExit(sd_event_source *source, void *userdata);
    void findBus();
    void watchOwner();
    void addExitHook();
    void focusChanged(int32_t number, bool live, uint32_t kinds);
    void ownerChanged(const std::string &newOwner);
    void stopJobAndFlush();
    void watchEvents();
    void watchWayland();
    wl_display *waylandDisplayOf(fcitx::InputContext *ic) const;
    void flushWayland(fcitx::InputContext *ic);
    fcitx::InputContext *reachableField() const;
    fcitx::InputContext *cueContext(const std::string &fieldId) const;
    bool canSignal() const;
    template <typename Expiry>
    void arm(std::unique_ptr<fcitx::EventSourceTime> &event, uint64_t deadline,
             const char *name, Expiry expiry);

    fcitx::Instance *instance;
    bool dbusPending = true;
    fcitx::AddonInstance *dbusAddon = nullptr;
    vestrel::FocusTracker tracker;
    vestrel::Inserter inserter;
    vestrel::Cuer cuer;
    InputObject inputObject;
    fcitx::dbus::Bus *bus = nullptr;
    std::string owner;
    fcitx::TrackableObjectReference<fcitx::InputContext> focusedRef;
    std::unique_ptr<fcitx::dbus::ServiceWatcher> serviceWatcher;
    std::unique_ptr<fcitx::dbus::ServiceWatcherEntry> ownerWatch;
    std::unique_ptr<fcitx::EventSourceTime> timer;
    std::unique_ptr<fcitx::EventSourceTime> cueTimer;
    fcitx::TrackableObjectReference<fcitx::InputContext> cueRef;
    sd_event_source *exitSource = nullptr;
    std::vector<std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>>>
        eventWatchers;
    // The connections of the "wayland" addon, by the focus group of their
    // contexts; declared last so that their callbacks go first.
    std::unordered_map<fcitx::FocusGroup *, wl_display *> waylandDisplays;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::WaylandConnectionCreated>>
        waylandCreated;
    std::unique_ptr<fcitx::HandlerTableEntry<fcitx::WaylandConnectionClosed>>
        waylandClosed;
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
    addExitHook();
    tracker.onFocus = [this](int32_t number, bool live, uint32_t kinds) {
        focusChanged(number, live, kinds);
    };
    watchEvents();
    watchWayland();
}

VestrelAddon::~VestrelAddon() {
    if (exitSource) {
        sd_event_source_disable_unref(exitSource);
        exitSource = nullptr;
    }
    guarded("выгрузке", [this] { stopJobAndFlush(); });
    VESTREL_INFO() << "Vestrel: модуль выгружен";
}

// A missing "dbus" addon counts as an addon without a bus.
void VestrelAddon::findBus() {
    if (dbusPending) {
        dbusAddon = instance->addonManager().addon("dbus", true);
        dbusPending = false;
    }
    if (dbusAddon) {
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
        cuer.drop(vestrel::cueOwnerChanged);
    }
    owner = newOwner;
}

void VestrelAddon::addExitHook() {
    if (std::string(fcitx::EventLoop::impl()) != "sd-event") {
        return;
    }
    auto *loop = static_cast<sd_event *>(instance->eventLoop().nativeHandle());
    if (sd_event_add_exit(loop, &exitSource, &VestrelAddon::onLoopExit, this) >=
        0) {
        sd_event_source_set_priority(exitSource, SD_EVENT_PRIORITY_IMPORTANT);
    } else {
        exitSource = nullptr;
    }
}

// The loop is ending: the owner must learn how far a running job got before
// the bus goes quiet, and the cue must not outlive the session.
int VestrelAddon::onLoopExit(sd_event_source *, void *userdata) {
    auto *self = static_cast<VestrelAddon *>(userdata);
    guarded("конце цикла", [self] {
        self->stopJobAndFlush();
        self->cuer.drop(vestrel::cueLoopEnding);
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
    using Phase = fcitx::EventWatcherPhase;
    using Event = fcitx::Event;
    using Context = fcitx::InputContext;
    using Id = const std::string &;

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
       [this](Event &, Context *ic, Id id) {
           const auto flags = ic->capabilityFlags();
           tracker.focusIn(id, vestrel::kindsOf(flags.toInteger()),
                           disabledBy(flags));
           if (tracker.fieldId == fieldIdOf(ic)) {
               focusedRef = ic->watch();
           }
       });
    on(EventType::InputContextFocusOut, Phase::PostInputMethod, "потере фокуса",
       [this](Event &, Context *, Id id) {
           tracker.focusOut(id);
           inserter.focusLost(id);
           cuer.focusLost(id);
       });
    on(EventType::InputContextDestroyed, Phase::PostInputMethod,
       "уничтожении поля", [this](Event &, Context *, Id id) {
           tracker.destroyed(id);
           inserter.focusLost(id);
           cuer.destroyed(id);
       });
    on(EventType::InputContextCapabilityChanged, Phase::PostInputMethod,
       "смене возможностей", [this](Event &event, Context *, Id id) {
           const auto flags =
               static_cast<fcitx::CapabilityChangedEvent &>(event).newFlags();
           tracker.kindsChanged(id, vestrel::kindsOf(flags.toInteger()),
                                disabledBy(flags));
       });
    on(EventType::InputContextSurroundingTextUpdated, Phase::PostInputMethod,
       "обновлении текста", [this](Event &, Context *ic, Id id) {
           // Only a live undo ticket of this field reads the text: any
           // other update is neither copied nor decoded.
           inserter.surroundUpdated(id, inserter.wantsSurround(id)
                                            ? surroundOf(ic)
                                            : vestrel::Surround());
       });
    on(EventType::InputContextKeyEvent, Phase::PreInputMethod, "клавише",
       [this](Event &event, Context *, Id id) {
           const auto &key = static_cast<fcitx::KeyEvent &>(event);
           inserter.keyEvent(id, key.isRelease(), key.key().isModifier(), true);
       });
    on(EventType::InputContextReset, Phase::PreInputMethod, "сбросе",
       [this](Event &, Context *, Id id) { inserter.resetEvent(id, true); });
}

// The "wayland" addon runs only where there are Wayland sessions; without it
// there is nothing to flush.
void VestrelAddon::watchWayland() {
    auto *wayland = instance->addonManager().addon("wayland");
    if (!wayland) {
        return;
    }
    waylandCreated =
        wayland->call<fcitx::IWaylandModule::addConnectionCreatedCallback>(
            [this](const std::string &, wl_display *display,
                   fcitx::FocusGroup *group) {
                waylandDisplays[group] = display;
            });
    waylandClosed =
        wayland->call<fcitx::IWaylandModule::addConnectionClosedCallback>(
            [this](const std::string &, wl_display *display) {
                std::erase_if(waylandDisplays, [display](const auto &entry) {
                    return entry.second == display;
                });
            });
}

// The native input-method routes queue what is sent outside their own event
// handling until something else flushes the connection; everything this
// addon sends is sent from a bus call or a timer.
void VestrelAddon::flushWayland(fcitx::InputContext *ic) {
#ifdef VESTREL_NO_WAYLAND_FLUSH
    // The build that measures the platform's own delivery.
    return;
#endif
    if (auto *display = waylandDisplayOf(ic)) {
        wl_display_flush(display);
    }
}

// The connection of a context on a native Wayland route ("wayland",
// "wayland_v2"); a context of the D-Bus route may share the focus group but
// reaches its client over the bus.
wl_display *VestrelAddon::waylandDisplayOf(fcitx::InputContext *ic) const {
    if (std::string_view(ic->frontend()).substr(0, 7) != "wayland") {
        return nullptr;
    }
    auto display = waylandDisplays.find(ic->focusGroup());
    return display == waylandDisplays.end() ? nullptr : display->second;
}

void VestrelAddon::checkCaller() {
    auto *message = inputObject.currentMessage();
    const std::string sender = message ? message->sender() : std::string();
    if (owner.empty() && bus) {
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
        flushWayland(ic);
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

void VestrelAddon::deleteBefore(const std::string &fieldId, uint32_t n) {
    if (auto *ic = resolve(focusedRef, fieldId)) {
        ic->deleteSurroundingText(-static_cast<int32_t>(n), n);
        flushWayland(ic);
    }
}

void VestrelAddon::reportTicket(const vestrel::TicketReport &report) {
    switch (report.kind) {
    case 0:
        VESTREL_INFO() << "Undo: номер " << report.number << ", код "
                       << report.code << ", вставка " << report.insertion
                       << ", обновлений " << report.updates;
        break;
    case 1:
        VESTREL_DEBUG() << "квитанция погасла: вставка " << report.insertion
                        << ", обновлений " << report.updates
                        << ", первое не на месте " << report.firstMisplaced
                        << ", причина " << report.reason;
        break;
    default:
        VESTREL_DEBUG() << "клавиша → обновление: вставка " << report.insertion
                        << ", " << report.latencyUs << " мкс";
        break;
    }
}

template <typename Expiry>
void VestrelAddon::arm(std::unique_ptr<fcitx::EventSourceTime> &event,
                       uint64_t deadline, const char *name, Expiry expiry) {
    if (event) {
        event->setTime(deadline);
        event->setAccuracy(timerAccuracyUs);
        event->setOneShot();
        return;
    }
    event = instance->eventLoop().addTimeEvent(
        CLOCK_MONOTONIC, deadline, timerAccuracyUs,
        [name, expiry](fcitx::EventSourceTime *, uint64_t) {
            guarded(name, expiry);
            return true;
        });
}

void VestrelAddon::armTimer(uint64_t deadline) {
    arm(timer, deadline, "таймере вставки", [this] { inserter.onTimer(); });
}

void VestrelAddon::disarmTimer() {
    if (timer) {
        timer->setEnabled(false);
    }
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
    // A native Wayland context is drawn only when the panel update runs, so
    // it runs now there, and its connection is flushed after it.
    ic->updateUserInterface(fcitx::UserInterfaceComponent::InputPanel,
                            waylandDisplayOf(ic) != nullptr);
    flushWayland(ic);
    cueRef = ic->watch();
}

void VestrelAddon::armCue(uint64_t deadline) {
    arm(cueTimer, deadline, "таймере подсказки", [this] { cuer.onTimer(); });
}

void VestrelAddon::disarmCue() {
    if (cueTimer) {
        cueTimer->setEnabled(false);
    }
}

void VestrelAddon::reportCue(const vestrel::CueReport &report) {
    switch (report.kind) {
    case 0:
        VESTREL_INFO() << "строка у курсора: показана";
        break;
    case 1:
        VESTREL_INFO() << "строка у курсора: отказ, код " << report.code;
        break;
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
        const auto &text = ic->surroundingText();
        return std::make_tuple(
            tracker.number, true, vestrel::kindNames(tracker.kinds),
            ic->program(), std::string(ic->frontend()),
            vestrel::posOf(text.isValid(), text.text(), text.cursor()));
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
        const auto &text = ic->surroundingText();
        auto [before, after] = vestrel::aroundOf(text.isValid(), text.text(),
                                                 text.cursor(), text.anchor());
        return std::make_tuple(tracker.number, before, after);
    });
}

std::tuple<int32_t, int32_t, int32_t>
InputObject::commit(int32_t number, const std::string &text, int32_t chunk,
                    int32_t pauseMs) {
    return guardedMethod("Commit", [&] {
        addon->checkCaller();
        addon->cuer.drop(vestrel::cueInsertion);
        const auto result =
            addon->inserter.commit(number, text, chunk, pauseMs);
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
        return addon->inserter.undoCheck(number);
    });
}

int32_t InputObject::undo(int32_t number, const std::string &inserted,
                          const std::string &replacement) {
    return guardedMethod("Undo", [&] {
        addon->checkCaller();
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

class VestrelAddonFactory : public fcitx::AddonFactory {
public:
    fcitx::AddonInstance *create(fcitx::AddonManager *manager) override {
        return new VestrelAddon(manager->instance());
    }
};

} // namespace

FCITX_ADDON_FACTORY(VestrelAddonFactory);
