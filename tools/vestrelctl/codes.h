// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// What the addon's reply codes and job statuses mean, in words. The codes
// themselves are the core's: vestrel::CommitCode, vestrel::UndoCode and
// vestrel::CueCode.
#ifndef VESTRELCTL_CODES_H
#define VESTRELCTL_CODES_H

#include <cstdint>

namespace vestrelctl {

const char *commitCodeMeaning(int32_t code);
const char *jobStatusMeaning(int32_t status);
const char *undoCheckCodeMeaning(int32_t code);
const char *undoCodeMeaning(int32_t code);
const char *cueCodeMeaning(int32_t code);
const char *keyCodeMeaning(int32_t code);

} // namespace vestrelctl

#endif // VESTRELCTL_CODES_H
