// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The names vestrelctl finds the addon by on the session bus.
#ifndef VESTRELCTL_BUSNAMES_H
#define VESTRELCTL_BUSNAMES_H

namespace vestrelctl {

inline constexpr char fcitxName[] = "org.fcitx.Fcitx5";
inline constexpr char objectPath[] = "/vestrel/Input";
inline constexpr char interfaceName[] = "vestrel.Input1";
inline constexpr char ownerName[] = "vestrel.Vestrel";
// The bus itself, which tells who owns a name.
inline constexpr char driverName[] = "org.freedesktop.DBus";
inline constexpr char driverPath[] = "/org/freedesktop/DBus";

} // namespace vestrelctl

#endif // VESTRELCTL_BUSNAMES_H
