// SPDX-License-Identifier: GPL-3.0-or-later
// Names and paths on their way to a terminal or a dialog: shown, never obeyed.
#include "ShownText.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownText, EscapesWhatATerminalOrATextLayoutWouldObeyAndKeepsTheRest)
{
    const struct {
        const char* what;
        // A std::string, so that the row with a 0x00 byte keeps its full length of 3.
        std::string in;
        std::string name; // shownName
    } cases[] = {
        {"plain ASCII", "PIANO 1  \"x\" \\y", "PIANO 1  \"x\" \\y"},
        {"UTF-8 of two, three and four bytes", "J\xC3\xBCrgen \xE6\x9D\xB1 \xF0\x9F\x8E\xB9", "J\xC3\xBCrgen \xE6\x9D\xB1 \xF0\x9F\x8E\xB9"},
        {"a line end inside a name", "A\nwarning: forged", "A\\u000Awarning: forged"},
        {"escape sequence, bell, CR, tab, DEL", "\x1B[2J\x07\r\t\x7F", "\\u001B[2J\\u0007\\u000D\\u0009\\u007F"},
        {"C1 controls written as UTF-8: CSI, NEL", "x\xC2\x9B" "2J\xC2\x85y", "x\\u009B2J\\u0085y"},
        {"C1 control as a lone byte (no UTF-8)", "x\x9B" "2J", "x\\u009B2J"},
        {"right-to-left override and its pop", "abc\xE2\x80\xAE" "fdp.exe\xE2\x80\xAC", "abc\\u202Efdp.exe\\u202C"},
        {"embeddings, isolates and marks", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C",
         "\\u202A\\u202B\\u202D\\u2066\\u2067\\u2068\\u2069\\u200E\\u200F\\u061C"},
        {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "a\\u2028b\\u2029"},
        {"Latin-1 byte, overlong, surrogate, cut sequence", "CAF\xC9 \xC0\xAF \xED\xA0\x80 \xE2\x82",
         "CAF\\u00C9 \\u00C0\\u00AF \\u00ED\\u00A0\\u0080 \\u00E2\\u0082"},
        {"a 0x00 byte", std::string("A\0B", 3), "A\\u0000B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shownName(c.in), c.name);
        EXPECT_EQ(shownName(c.name), c.name); // escaped text stays as it is
    }
    // A whole message keeps its own line ends, and only those.
    EXPECT_EQ(shownText("Unable to load the file.\nThe file A\xC2\x9B is damaged.\r\n"),
              "Unable to load the file.\nThe file A\\u009B is damaged.\\u000D\n");
    // The name goes through shownName before it is joined in: shownText keeps line ends, so a raw
    // one from the name would pass as the message's own.
    EXPECT_EQ(shownText("The file " + shownName("a\nb") + " is missing.\nReason."), "The file a\\u000Ab is missing.\nReason.");
}

} // namespace
