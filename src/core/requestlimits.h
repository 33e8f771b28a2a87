// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_REQUESTLIMITS_H
#define VESTREL_CORE_REQUESTLIMITS_H

#include <cstddef>
#include <cstdint>

namespace vestrel {

// Texts of Commit and Undo requests are refused empty or above 1 MiB.
inline constexpr std::size_t maxTextBytes = 1048576;
inline constexpr const char *emptyTextMessage = "пустой текст";
inline constexpr const char *largeTextMessage = "текст больше 1 МиБ";

// A Key request holds 1 to 256 chords.
inline constexpr std::size_t maxChords = 256;
inline constexpr const char *noChordsMessage = "пустой список клавиш";
inline constexpr const char *manyChordsMessage = "больше 256 сочетаний";

// A paced job pauses 10 ms to 10 s between chunks and lasts at most 60 s.
inline constexpr int32_t minPauseMs = 10;
inline constexpr int32_t maxPauseMs = 10000;
inline constexpr int64_t maxJobMs = 60000;

} // namespace vestrel

#endif // VESTREL_CORE_REQUESTLIMITS_H
