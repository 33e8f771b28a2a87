// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Collects the framework's log lines in memory, for tests that check what
// the addon wrote.
#ifndef VESTREL_TEST_LOGCAPTURE_H
#define VESTREL_TEST_LOGCAPTURE_H

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace vestrel::testing {

class LogCapture : private std::streambuf, public std::ostream {
public:
    LogCapture() : std::ostream(this) {}

    // Installs the capture as the framework's log stream.
    static LogCapture &global();

    std::string text() const;
    // The messages of the lines written since the last clear(), without the
    // level, file and line prefix.
    std::vector<std::string> messages(const std::string &file) const;
    void clear();

private:
    int overflow(int c) override;
    std::streamsize xsputn(const char *s, std::streamsize n) override;

    mutable std::mutex mutex_;
    std::string text_;
};

} // namespace vestrel::testing

#endif // VESTREL_TEST_LOGCAPTURE_H
