// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// `vestrelctl doctor`: what stands between a companion and the focused
// field in the user's own session, one line per check.
#ifndef VESTRELCTL_DOCTOR_H
#define VESTRELCTL_DOCTOR_H

namespace vestrelctl {

// Returns when every check passed; throws Failure (refused) otherwise,
// after printing every check.
void runDoctor();

} // namespace vestrelctl

#endif // VESTRELCTL_DOCTOR_H
