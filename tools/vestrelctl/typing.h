// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// `vestrelctl type`: a text, or lines as they arrive, into the focused
// field, as a keystroke typer would put it there.
#ifndef VESTRELCTL_TYPING_H
#define VESTRELCTL_TYPING_H

#include "options.h"

namespace vestrelctl {

// Returns when every code point arrived; throws Failure otherwise, saying
// how far the text got.
void runType(const Options &options);

} // namespace vestrelctl

#endif // VESTRELCTL_TYPING_H
