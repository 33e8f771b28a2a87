// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The numbers in the typers' command lines, read strictly: a value that is
// not wholly a number is refused rather than taken as 0, as the tools'
// own atoi would.
#ifndef VESTRELCTL_TYPERS_NUMBERS_H
#define VESTRELCTL_TYPERS_NUMBERS_H

#include <cstdint>
#include <optional>
#include <string>

namespace vestrelctl::typers {

// Longer than any pause anyone means, short enough to add without care.
inline constexpr int64_t longestMs = 24LL * 3600 * 1000;

// Decimal digits only, at most `longestMs`.
std::optional<int64_t> wholeNumber(const std::string &text);

// Milliseconds: digits with an optional "ms" after them ("50", "50ms").
std::optional<int64_t> millisecondsWithUnit(const std::string &text);

// A decimal fraction ("1", "0.4", ".5") times `scale`, rounded, at most
// `longestMs`: seconds in milliseconds with a scale of 1000.
std::optional<int64_t> decimalTimes(const std::string &text, int64_t scale);

} // namespace vestrelctl::typers

#endif // VESTRELCTL_TYPERS_NUMBERS_H
