// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeFileNames.h"

#include <gtest/gtest.h>

namespace {

// Each refused byte becomes one underscore, so the two UTF-8 bytes of an accented letter give two.
// Device names get an underscore in front instead, even when spaces or an extension follow.
TEST(SafeFileName, ReplacesWhatCouldLeaveTheDirectoryOrIsRefused)
{
    const struct {
        std::string name, safe;
    } rows[] = {
        {"[PIANO   ]_C4", "[PIANO   ]_C4"},
        {"A.B.C   ", "A.B.C   "},
        {"../../etc", ".._.._etc"},
        {"A/B\\C:D", "A_B_C_D"},
        {std::string("TAB\tNL\n\x01\x7F", 9), "TAB_NL___"},
        {"\xC3\xA9t\xE9", "__t_"},
        {"<>\"|?*", "______"},
        {"CON     ", "_CON     "},
        {"nul", "_nul"},
        {"COM1.x", "_COM1.x"},
        {"LPT0    ", "_LPT0    "},
        {"CONIN$", "_CONIN$"},
        {"conout$ ", "_conout$ "},
        {"CONSOLE ", "CONSOLE "},
        {"..", "_.."},
        {"", "_"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(safeFileName(row.name), row.safe) << row.name;
        EXPECT_TRUE(isPlainFileName(safeFileName(row.name))) << row.name;
    }
}

TEST(UniqueFileNames, GivesRepeatedNamesANumberIgnoringCase)
{
    UniqueFileNames names;
    // A reserved name is given whole, with its extension, while claim takes the two apart; the
    // last claim below still collides with it.
    names.reserve("LoopInfo.txt");
    EXPECT_EQ(names.claim("[BASS    ]_C2", ".wav"), "[BASS    ]_C2");
    EXPECT_EQ(names.claim("[BASS    ]_C2", ".wav"), "[BASS    ]_C2 (2)");
    EXPECT_EQ(names.claim("[bass    ]_C2", ".wav"), "[bass    ]_C2 (3)");
    // The number runs on across spellings that differ only in case: 2, 3, then 4.
    EXPECT_EQ(names.claim("[BASS    ]_C2", ".wav"), "[BASS    ]_C2 (4)");
    // This name was handed out by the second claim, so it gets a number of its own.
    EXPECT_EQ(names.claim("[BASS    ]_C2 (2)", ".wav"), "[BASS    ]_C2 (2) (2)");
    // The extension counts as part of the name, so the same stem is free again here.
    EXPECT_EQ(names.claim("[BASS    ]_C2", ".sf2"), "[BASS    ]_C2");
    EXPECT_EQ(names.claim("LOOPINFO", ".TXT"), "LOOPINFO (2)");
}

} // namespace
