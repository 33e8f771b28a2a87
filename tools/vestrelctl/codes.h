// What the addon's reply codes and job statuses mean, in words.
#ifndef VESTRELCTL_CODES_H
#define VESTRELCTL_CODES_H

#include <cstdint>

namespace vestrelctl {

// Codes of the Commit reply.
constexpr int32_t commitAtOnce = 0;
constexpr int32_t commitPaced = 1;
// Statuses of the Committed signal.
constexpr int32_t jobInProgress = 1;
constexpr int32_t jobDone = 0;

const char *commitCodeMeaning(int32_t code);
const char *jobStatusMeaning(int32_t status);
const char *undoCheckCodeMeaning(int32_t code);
const char *undoCodeMeaning(int32_t code);
const char *cueCodeMeaning(int32_t code);

} // namespace vestrelctl

#endif // VESTRELCTL_CODES_H
