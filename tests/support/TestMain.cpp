// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every test program: GoogleTest's, in user folders of the program's own.
#include "UserFolders.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // A first line before any test: scripts/wine-run tells a start that ran from one that did not.
    std::printf("Running main() from %s\n", __FILE__);
    const IsolatedUserFolders folders;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
