// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "numbers.h"

#include <cmath>

namespace vestrelctl::typers {
namespace {

// Turns text from a command line into bounded whole numbers, giving nullopt for whatever doesn't
// fit the expected form. The text is checked to be digits before the standard parsers see it, so
// signs, spaces and trailing letters are refused. The unit form strips its suffix and hands the
// rest to the plain one.
bool allDigits(const std::string &text) {
    return !text.empty() &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::optional<int64_t> wholeNumber(const std::string &text) {
    // Twelve digits always fit an int64_t, so stoll can't overflow.
    if (!allDigits(text) || text.size() > 12) {
        return std::nullopt;
    }
    const int64_t value = std::stoll(text);
    if (value > longestMs) {
        return std::nullopt;
    }
    return value;
}

std::optional<int64_t> millisecondsWithUnit(const std::string &text) {
    const bool unit =
        text.size() > 2 && text.compare(text.size() - 2, 2, "ms") == 0;
    return wholeNumber(unit ? text.substr(0, text.size() - 2) : text);
}

std::optional<int64_t> decimalTimes(const std::string &text, int64_t scale) {
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction =
        point == std::string::npos ? "" : text.substr(point + 1);
    const auto digitsOrNone = [](const std::string &part) {
        return part.empty() || allDigits(part);
    };
    if ((whole.empty() && fraction.empty()) || !digitsOrNone(whole) ||
        !digitsOrNone(fraction)) {
        return std::nullopt;
    }
    // The added zeros fill an empty side: ".5" is read as "0.50" and, with a scale of 1000, gives
    // 500.
    const double value =
        std::round(std::stod("0" + whole + "." + fraction + "0") * scale);
    // Compared before the cast, which is undefined for a double out of range.
    if (!(value <= double(longestMs))) {
        return std::nullopt;
    }
    return int64_t(value);
}

} // namespace vestrelctl::typers
