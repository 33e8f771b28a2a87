// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// A broken property aborts, so libFuzzer keeps the input that broke it.
#ifndef VESTREL_FUZZ_CHECK_H
#define VESTREL_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                  \
    ((condition) ? (void)0                                                     \
                 : ::vestrel::fuzz::broken(#condition, __FILE__, __LINE__))

namespace vestrel::fuzz {

[[noreturn]] inline void broken(const char *what, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    std::abort();
}

} // namespace vestrel::fuzz

#endif // VESTREL_FUZZ_CHECK_H
