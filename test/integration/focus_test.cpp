// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "addonfixture.h"

namespace vestrel::testing {
namespace {

// Follows the Focus signal, a number and a flag that tells whether text can reach the field, and
// the log line that goes with it. Entering a field, changing its kinds or destroying it moves the
// number on, while leaving or disabling it only clears the flag. The tests that check numbers read
// the current one first and compare against offsets from it, so they don't depend on where
// counting began.
struct Focus {
    int32_t number;
    bool live;
    bool operator==(const Focus &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Focus &f) {
    return os << "(" << f.number << ", " << (f.live ? "live" : "not live")
              << ")";
}

class FocusSignalTest : public AddonTest {
protected:
    Focus nextFocus() {
        const auto s = nextSignal("Focus");
        EXPECT_EQ(s.signature(), "ib");
        // Addressed to the owner's own connection and not broadcast, so other peers on the bus
        // don't get it.
        EXPECT_EQ(s.destination, owner->uniqueName());
        return {s.i(0), s.b(1)};
    }
};

TEST_F(FocusSignalTest, FocusChangesReachTheOwnerOnly) {
    const int32_t start = focusNumber();
    auto *a = newTestField();
    auto *b = newTestField();

    focusIn(a);
    EXPECT_EQ(nextFocus(), (Focus{start + 1, true}));
    focusOut(a);
    EXPECT_EQ(nextFocus(), (Focus{start + 1, false}));
    focusIn(b);
    EXPECT_EQ(nextFocus(), (Focus{start + 2, true}));
    // New kinds make it another situation.
    setCapabilities(b, fcitx::CapabilityFlag::Email);
    EXPECT_EQ(nextFocus(), (Focus{start + 3, true}));
    // Turning the input method off only takes the field out of reach.
    setCapabilities(b, fcitx::CapabilityFlags{fcitx::CapabilityFlag::Email,
                                              fcitx::CapabilityFlag::Disable});
    EXPECT_EQ(nextFocus(), (Focus{start + 3, false}));
    // The field was out of reach already, but its end still counts as a new situation: the number
    // rises with the flag staying false.
    destroy(b);
    EXPECT_EQ(nextFocus(), (Focus{start + 4, false}));
    // Nothing else was said, and the stranger heard none of it.
    EXPECT_TRUE(pendingSignals("Focus").empty());
    for (const auto &signal : stranger->drainSignals()) {
        // The stranger subscribed to this interface in the fixture, so a broadcast would show up
        // here.
        EXPECT_NE(signal.interface, "vestrel.Input1") << signal.member;
    }
}

TEST_F(FocusSignalTest, FocusChangesAreLoggedAtDebugLevel) {
    const int32_t start = focusNumber();
    auto *field = newTestField();
    // Set before the focus goes in; on a focused field the change would move the number once more.
    setCapabilities(field,
                    fcitx::CapabilityFlags{fcitx::CapabilityFlag::Password,
                                           fcitx::CapabilityFlag::Digit});
    focusIn(field);
    nextFocus();
    EXPECT_EQ(logMessages().back(), "номер фокуса " +
                                        std::to_string(start + 1) +
                                        ", в поле да, kinds 0x41");
}

TEST_F(FocusSignalTest, NoSignalWhileNobodyOwnsTheName) {
    owner->releaseName(companionName);
    auto *field = newTestField();
    focusIn(field);
    focusOut(field);
    // The log still tells of both changes.
    const auto log = logMessages();
    ASSERT_GE(log.size(), 2u);
    // Only these parts are compared, not the number: with the name released, focusNumber() has no
    // owner to ask through.
    EXPECT_NE(log[log.size() - 2].find(", в поле да"), std::string::npos);
    EXPECT_NE(log.back().find(", в поле нет"), std::string::npos);
    EXPECT_TRUE(pendingSignals("Focus").empty());
}

} // namespace
} // namespace vestrel::testing
