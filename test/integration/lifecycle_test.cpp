// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "addonfixture.h"

#include <fcitx/addonmanager.h>

namespace vestrel::testing {
namespace {

TEST_F(AddonTest, LoadAndUnloadLines) {
    EXPECT_TRUE(logged("Vestrel: модуль загружен, fcitx5 " +
                       std::string(fcitx::Instance::version()) +
                       ", объект /vestrel/Input на шине"));
    EXPECT_FALSE(logged("Vestrel: модуль выгружен"));
    restartInstance();
    EXPECT_TRUE(logged("Vestrel: модуль выгружен"));
}

TEST_F(AddonTest, LoopEndStopsAPacedJobAndTellsTheOwnerFirst) {
    auto *field = newTestField();
    focusIn(field);
    const int32_t number = focusNumber();
    const auto reply =
        ownerCall("Commit", Args().i(number).s("abcdefghij").i(4).i(5000));
    ASSERT_EQ(reply.i(0), 1);
    ASSERT_EQ(ownerCall("Cue", Args().s("listening").s("").s("")).i(0), 0);

    host->exitLoop();
    // The loop has ended and the instance is still alive, the bus unserved:
    // the final signal was flushed out before the end.
    const auto signal = nextSignal("Committed");
    EXPECT_EQ(signal.i(0), reply.i(1));
    EXPECT_EQ(signal.i(1), 5);
    EXPECT_EQ(signal.i(2), 4);
    EXPECT_EQ(signal.i(3), 10);
    EXPECT_TRUE(logged("Commit: номер " + std::to_string(number) +
                       ", задание " + std::to_string(reply.i(1)) +
                       ", код 5, отдано 4 из 10, кусков 1 из 3, наибольшее "
                       "опоздание 0 мкс"));
    EXPECT_TRUE(logged("строка у курсора: снята, причина 6"));
    EXPECT_EQ(host->instance().inputContextManager().findByUUID(field->uuid()),
              field);
}

// The addon fails to load after it has hooked itself into the loop's end
// (the "wayland" addon here lacks the functions it is asked for): the hook
// goes with the failed addon, and the loop's end calls into nothing freed.
TEST(AddonLoadFailureTest, LoopEndAfterAFailedLoadTouchesNothing) {
    setenv("VESTREL_STANDIN_WAYLAND", "bare", 1);
    PrivateBus bus;
    LogCapture::global().clear();
    InstanceHost host(bus.address(), "vestrel=5", "wayland");
    EXPECT_EQ(host.onLoop([&host] {
        return host.instance().addonManager().addon("vestrel");
    }),
              nullptr);
    const std::vector<std::string> loaded = {
        "Vestrel: модуль загружен, fcitx5 " +
        std::string(fcitx::Instance::version()) +
        ", объект /vestrel/Input на шине"};
    EXPECT_EQ(LogCapture::global().messages("vestrel.cpp"), loaded);
    host.exitLoop();
    EXPECT_EQ(LogCapture::global().messages("vestrel.cpp"), loaded);
}

} // namespace
} // namespace vestrel::testing
