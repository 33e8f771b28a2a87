// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Moves values between sd-bus messages and the test-facing value types.
#ifndef VESTREL_TEST_BUSMESSAGE_H
#define VESTREL_TEST_BUSMESSAGE_H

#include "busvalues.h"

#include <systemd/sd-bus.h>

namespace vestrel::testing {

// Returns 0 or a negative errno from sd-bus.
int appendArgs(sd_bus_message *message, const Args &args);

// Reads every top-level value from the start of the message.
Values readValues(sd_bus_message *message);

} // namespace vestrel::testing

#endif
