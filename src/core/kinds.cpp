// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "kinds.h"
#include <iterator>

namespace vestrel {

namespace {

// Turns capability flags into a compact mask of kinds and that mask into names. A row's position
// in the table is its bit in the mask, so reordering rows changes what existing masks mean.
struct Kind {
    const char *name;
    uint64_t flags;
};

constexpr uint64_t bit(int n) {
    return 1ULL << n;
}

// Index i is kind bit i.
constexpr Kind kindTable[] = {
    {"password", bit(3)},         {"sensitive", bit(36)}, {"terminal", bit(32)},
    {"multiline", bit(35)},       {"url", bit(12)},       {"email", bit(7)},
    {"number", bit(8) | bit(14)}, {"phone", bit(13)},     {"name", bit(22)},
};

} // namespace

uint32_t kindsOf(uint64_t flags) {
    uint32_t kinds = 0;
    for (size_t i = 0; i < std::size(kindTable); ++i) {
        // One matching flag is enough: either bit 8 or bit 14 sets kind bit 6, number.
        if (flags & kindTable[i].flags) {
            kinds |= 1U << i;
        }
    }
    return kinds;
}

std::vector<std::string> kindNames(uint32_t kinds) {
    std::vector<std::string> names;
    for (size_t i = 0; i < std::size(kindTable); ++i) {
        if (kinds & (1U << i)) {
            names.emplace_back(kindTable[i].name);
        }
    }
    return names;
}

bool secretField(uint32_t kinds) {
    // Covers rows 0 and 1, password and sensitive, which must stay first.
    return (kinds & 0x003U) != 0;
}

} // namespace vestrel
