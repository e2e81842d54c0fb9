// SPDX-License-Identifier: GPL-3.0-or-later
// The command line a later start hands over on Windows: one string, quoted as Windows quotes it.
#include "HandOverCommandLine.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(HandOverCommandLine, SplitsAsWindowsDoesDroppingTheQuotesAFileIsGivenIn)
{
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        // A double-click and "Open with": the file in quotes.
        {R"("C:\My Disks\songs.dssdsk")", {R"(C:\My Disks\songs.dssdsk)"}},
        {R"(  C:\a.DS1   --x	"b c" )", {R"(C:\a.DS1)", "--x", "b c"}},
        {R"(pre"quoted part"post next)", {"prequoted partpost", "next"}},
        {R"("")", {""}},
        {"", {}},
        // Backslashes are literal but before a quote: 2n give n, 2n+1 give n and a quote.
        {R"(C:\dir\\file "a\\" "b\"c" d\\\"e)", {R"(C:\dir\\file)", R"(a\)", R"(b"c)", R"(d\"e)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(windowsCommandLineWords(c.line), c.words);
    }
}

TEST(HandOverCommandLine, WhatIsHandedOverSplitsBackIntoTheSameWords)
{
    const Words words = {R"(C:\Users\Jo Ann\Disks\)", "--flag", "", R"(\\server\share\x y.DS1)", "a\"b\\\"c", "\xC3\xA9t\xC3\xA9"};
    EXPECT_EQ(windowsCommandLineWords(windowsCommandLine(words)), words);
    EXPECT_EQ(windowsCommandLine({R"(C:\My Disks\a.dssdsk)"}), R"("C:\My Disks\a.dssdsk")");
}

} // namespace
