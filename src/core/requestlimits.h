// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_REQUESTLIMITS_H
#define VESTREL_CORE_REQUESTLIMITS_H

#include <cstddef>

namespace vestrel {

// Texts of Commit and Undo requests are refused empty or above 1 MiB.
inline constexpr std::size_t maxTextBytes = 1048576;
inline constexpr const char *emptyTextMessage = "пустой текст";
inline constexpr const char *largeTextMessage = "текст больше 1 МиБ";

} // namespace vestrel

#endif // VESTREL_CORE_REQUESTLIMITS_H
