// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The integration suite runs real fcitx::Instance objects in this process:
// the framework reads its paths once, so they are set before anything else.
#include "logcapture.h"

#include <fcitx-utils/testing.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A data directory with a "dbus" addon entry that needs no keyboard addon,
// and a configuration that keeps the framework out of the input panel.
std::filesystem::path makeTestDirs() {
    char pattern[] = "/tmp/vestrel-it-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    std::filesystem::create_directories(root / "data/addon");
    std::ofstream(root / "data/addon/dbus.conf")
        << "[Addon]\nName=dbus\nType=SharedLibrary\nLibrary=libdbus\n"
           "Category=Module\n";
    std::filesystem::create_directories(root / "config");
    std::ofstream(root / "config/config")
        << "[Behavior]\nShowInputMethodInformation=False\n";
    return root;
}

} // namespace

int main(int argc, char **argv) {
    const auto dirs = makeTestDirs();
    fcitx::setupTestingEnvironment(
        VESTREL_ADDON_BUILD_DIR,
        {VESTREL_ADDON_BUILD_DIR, VESTREL_STANDIN_WAYLAND_DIR},
        {VESTREL_ADDON_BUILD_DIR, dirs / "data", VESTREL_STANDIN_WAYLAND_DIR});
    setenv("FCITX_CONFIG_DIRS", (dirs / "config").c_str(), 1);
    vestrel::testing::LogCapture::global();

    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(dirs);
    return result;
}
