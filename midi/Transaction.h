// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// One synchronous exchange with the instrument: the caller fills request and sizes reply to the
// longest answer it accepts (zero-filled); the device fills reply from startIndex on.
struct Transaction {
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> reply;
    std::uint32_t startIndex = 0;
    std::int32_t received = 0;
    bool done = false;
};
