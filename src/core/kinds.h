// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_CORE_KINDS_H
#define VESTREL_CORE_KINDS_H

#include <cstdint>
#include <string>
#include <vector>

namespace vestrel {

// Field kinds from the framework's 64-bit capability flags (bits 0 to 8).
uint32_t kindsOf(uint64_t flags);

// Names of the kinds set, in bit order.
std::vector<std::string> kindNames(uint32_t kinds);

// A password or sensitive field.
bool secretField(uint32_t kinds);

} // namespace vestrel

#endif // VESTREL_CORE_KINDS_H
