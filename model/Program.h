// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Multisound.h"

#include <array>
#include <string>

// The 80-byte parameter block of a fresh DSS-1 program.
extern const std::array<std::uint8_t, 80> defaultProgramParams;

// One DSS-1 program: an 8-character name and its 80-byte parameter block, exactly as the
// instrument exchanges it. Bytes 60 and 61 hold the two multisound numbers it plays.
class Program {
public:
    static constexpr std::size_t kNameLength = 8;
    static constexpr std::size_t kParamsSize = 80;
    static constexpr std::size_t kMultisound1 = 60;
    static constexpr std::size_t kMultisound2 = 61;

    std::string name;
    ByteVector params;

    Program();
    explicit Program(std::string programName);

    BSONDocument toBson() const;
    void fromBson(const BSONDocument& document);
};
