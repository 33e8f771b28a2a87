// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "logcapture.h"

#include <fcitx-utils/log.h>

#include <sstream>

namespace vestrel::testing {

// Gathers log text from the framework's stream into one string, from which messages() picks the
// lines of a given source file. The first call to global() creates the capture and installs it; it
// is never deleted, so the stream stays valid for the whole process. A mutex guards the string,
// since the instance's thread writes while a test reads.
LogCapture &LogCapture::global() {
    static LogCapture *capture = [] {
        auto *c = new LogCapture;
        fcitx::Log::setLogStream(*c);
        return c;
    }();
    return *capture;
}

int LogCapture::overflow(int c) {
    if (c != std::streambuf::traits_type::eof()) {
        std::lock_guard<std::mutex> lock(mutex_);
        text_.push_back(static_cast<char>(c));
    }
    return c;
}

std::streamsize LogCapture::xsputn(const char *s, std::streamsize n) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_.append(s, n);
    return n;
}

std::string LogCapture::text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

// A line reads "I2026-01-01 10:00:00.000000 vestrel.cpp:123] message".
std::vector<std::string> LogCapture::messages(const std::string &file) const {
    std::vector<std::string> result;
    // Works on a copy, so the lock is not held while parsing.
    std::istringstream lines(text());
    const std::string marker = file + ":";
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(marker);
        if (at == std::string::npos) {
            continue;
        }
        // For "vestrel.cpp:123] message" this keeps "message".
        const auto end = line.find("] ", at);
        if (end != std::string::npos) {
            result.push_back(line.substr(end + 2));
        }
    }
    return result;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    text_.clear();
}

} // namespace vestrel::testing
