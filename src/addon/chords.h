// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#ifndef VESTREL_ADDON_CHORDS_H
#define VESTREL_ADDON_CHORDS_H

#include "inserter.h"

#include <string>

namespace vestrel {

// Reads "BackSpace shift+Tab ctrl+v": chords apart by blanks, a key with
// its modifiers joined by "+". Names are X keysym names matched without
// regard to case, plus the keystroke typers' spellings. The first name that
// is not a key refuses the whole list; reading stops one chord past the
// limit, which the inserter then refuses.
ChordList parseChords(const std::string &keys);

} // namespace vestrel

#endif // VESTREL_ADDON_CHORDS_H
