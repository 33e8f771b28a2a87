// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "lending.h"

#include "busclient.h"

#include "inserter.h"

namespace vestrelctl {

std::string undelivered(const std::string &text, uint64_t delivered) {
    // Code points counted by their lead bytes, as the addon counts the
    // valid UTF-8 it is sent.
    size_t at = 0;
    for (; at < text.size(); ++at) {
        const bool starts =
            (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
        if (starts && delivered-- == 0) {
            break;
        }
    }
    return text.substr(at);
}

LendingWatch::LendingWatch(const BusClient &client)
    : client_(&client), lendings_(client.lendings()) {}

bool LendingWatch::lent() const {
    return client_->lendings() != lendings_;
}

bool LendingWatch::cut(const CommittedSignal &end) const {
    return end.status == vestrel::commitStopped && lent();
}

} // namespace vestrelctl
