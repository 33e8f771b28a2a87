// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "kinds.h"

#include <gtest/gtest.h>

namespace vestrel {
namespace {

using Names = std::vector<std::string>;

constexpr uint64_t bit(int n) {
    return 1ULL << n;
}

TEST(Kinds, KindsOfCapabilityFlags) {
    const struct {
        uint64_t flags;
        uint32_t kinds;
    } cases[] = {
        {0, 0},
        {bit(40), 0},
        {bit(6), 0},
        {~(bit(3) | bit(36) | bit(32) | bit(35) | bit(12) | bit(7) | bit(8) |
           bit(14) | bit(13) | bit(22)),
         0},
        {bit(3), 0x001},
        {bit(36), 0x002},
        {bit(32), 0x004},
        {bit(35), 0x008},
        {bit(12), 0x010},
        {bit(7), 0x020},
        {bit(8), 0x040},
        {bit(14), 0x040},
        {bit(8) | bit(14), 0x040},
        {bit(13), 0x080},
        {bit(22), 0x100},
        {bit(3) | bit(36), 0x003},
        {bit(3) | bit(8) | bit(40), 0x041},
        {~0ULL, 0x1FF},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(kindsOf(c.flags), c.kinds) << std::hex << c.flags;
    }
}

TEST(Kinds, KindNamesInBitOrder) {
    EXPECT_EQ(kindNames(0), Names{});
    EXPECT_EQ(kindNames(0x200), Names{});
    EXPECT_EQ(kindNames(0x041), (Names{"password", "number"}));
    EXPECT_EQ(kindNames(0x1FF),
              (Names{"password", "sensitive", "terminal", "multiline", "url",
                     "email", "number", "phone", "name"}));
    EXPECT_EQ(kindNames(0xFFFFFFFF), kindNames(0x1FF));
}

TEST(Kinds, SecretField) {
    EXPECT_TRUE(secretField(kindsOf(bit(3) | bit(36))));
    EXPECT_TRUE(secretField(0x001));
    EXPECT_TRUE(secretField(0x002));
    EXPECT_FALSE(secretField(0x004));
    EXPECT_FALSE(secretField(0));
    EXPECT_FALSE(secretField(0x1FC));
}

} // namespace
} // namespace vestrel
