// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// What a text must be to travel as a D-Bus string, checked before the
// message is built so that the user learns which text and where.
#ifndef VESTRELCTL_DBUSSTRING_H
#define VESTRELCTL_DBUSSTRING_H

#include <cstddef>
#include <optional>
#include <string_view>

namespace vestrelctl {

// The byte offset of the first byte sd-bus would refuse (a NUL, malformed
// or overlong UTF-8, a surrogate, a code point past U+10FFFF or a Unicode
// noncharacter), or none when the text can be sent.
std::optional<size_t> firstBadByte(std::string_view text);

} // namespace vestrelctl

#endif // VESTRELCTL_DBUSSTRING_H
