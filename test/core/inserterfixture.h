// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// An inserter wired to a recording port and a tracker focused on field f1.
#ifndef VESTREL_TEST_INSERTERFIXTURE_H
#define VESTREL_TEST_INSERTERFIXTURE_H

#include "fakeports.h"
#include "inserter.h"

#include <gtest/gtest.h>

namespace vestrel::testing {

class InserterTest : public ::testing::Test {
public:
    InserterTest() {
        port.timer.onExpiry = [this] { inserter.onTimer(); };
        tracker.focusIn("f1", 0, false);
    }

    int32_t focus() const { return tracker.number; }

    // Moves focus to another field of the same kind: the number moves on.
    void moveFocus(const std::string &to) {
        tracker.focusOut(port.field);
        port.field = to;
        tracker.focusIn(to, 0, false);
    }

    Calls takeCalls() { return std::exchange(port.calls, {}); }

    FakePort port;
    FocusTracker tracker{41};
    Inserter inserter{tracker, port};
};

} // namespace vestrel::testing

#endif // VESTREL_TEST_INSERTERFIXTURE_H
