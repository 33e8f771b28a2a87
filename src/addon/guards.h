// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Anything but a method-call error escaping a method body, an event watcher,
// a timer or a callback would abort the whole daemon: the guards stop it
// there and say so once.
#ifndef VESTREL_ADDON_GUARDS_H
#define VESTREL_ADDON_GUARDS_H

#include <fcitx-utils/dbus/objectvtable.h>

#include <exception>
#include <new>

namespace vestrel {

// One error line in the addon's log category: "сбой в WHERE: WHAT".
void logFailure(const char *where, const char *what);

// Runs a D-Bus method body; any failure but a method-call error becomes
// one.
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

// Runs a body that has no caller to tell; true when it ran to its end.
template <typename Body> bool guarded(const char *where, Body &&body) noexcept {
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        logFailure(where, e.what());
    } catch (...) {
        logFailure(where, "неизвестное исключение");
    }
    return false;
}

} // namespace vestrel

#endif // VESTREL_ADDON_GUARDS_H
