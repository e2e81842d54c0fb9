// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Field-by-field equality of two System images, byte for byte, with a readable failure: what a
// transfer, the emulator's memory file or a round trip must give back.

#include "System.h"

#include <gtest/gtest.h>

#include <cstddef>

inline void expectSameImage(const SystemImage& actual, const SystemImage& expected)
{
    ASSERT_EQ(actual.programs.size(), expected.programs.size());
    for (std::size_t k = 0; k < expected.programs.size(); ++k) {
        EXPECT_EQ(actual.programs[k].name, expected.programs[k].name) << "program " << k;
        EXPECT_EQ(actual.programs[k].params, expected.programs[k].params) << "program " << k;
    }
    EXPECT_EQ(actual.multisoundList, expected.multisoundList);
    ASSERT_EQ(actual.multisounds.size(), expected.multisounds.size());
    for (std::size_t i = 0; i < expected.multisounds.size(); ++i) {
        EXPECT_EQ(actual.multisounds[i]->params, expected.multisounds[i]->params) << "multisound " << i;
        EXPECT_TRUE(actual.multisounds[i]->pcmData() == expected.multisounds[i]->pcmData()) << "multisound " << i;
    }
}
