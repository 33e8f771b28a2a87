// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// `vestrelctl serve`: the owner of vestrel.Vestrel for a program in any
// language, driven with JSON-RPC 2.0 over standard input and output, one
// message per line.
#ifndef VESTRELCTL_SERVE_H
#define VESTRELCTL_SERVE_H

namespace vestrelctl {

// Returns at the end of standard input, once a job it started has ended;
// throws Failure when the name, the daemon or standard output is lost.
void runServe();

} // namespace vestrelctl

#endif // VESTRELCTL_SERVE_H
