// SPDX-License-Identifier: GPL-3.0-or-later
// What tabrel-cli writes on standard error: names escaped as info escapes them, load warnings.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

TEST(TerminalSafe, KeepsTextAndUtf8AndEscapesWhatATerminalWouldObey)
{
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text", "Unable to load: reason.", "Unable to load: reason."},
        {"a line end in a name", "A\nwarning: forged", "A\\u000Awarning: forged"},
        {"UTF-8 path", "/home/j\xC3\xBCrgen/Bl\xC3\xA5.dssdsk", "/home/j\xC3\xBCrgen/Bl\xC3\xA5.dssdsk"},
        {"escape sequence and bell", "Disk \x1B[2J\x07!", "Disk \\u001B[2J\\u0007!"},
        {"carriage return, tab, DEL", "a\rb\tc\x7F", "a\\u000Db\\u0009c\\u007F"},
        {"a Latin-1 byte from the instrument", "CAF\xC9", "CAF\\u00C9"},
        {"C1 control as a lone byte", "x\x9B" "2J", "x\\u009B2J"},
        {"C1 control as UTF-8 (CSI)", "x\xC2\x9B" "2J", "x\\u009B2J"},
        {"bidirectional override", "a\xE2\x80\xAE" "b", "a\\u202Eb"},
        {"overlong and cut sequences", "\xC0\xAF \xE2\x82", "\\u00C0\\u00AF \\u00E2\\u0082"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminalSafe(c.in), c.out);
    }
    // A whole message keeps its own line ends, and escapes the rest as terminalSafe does.
    EXPECT_EQ(terminalMessage("Unable to load.\nThe file " + terminalSafe("a\nb") + " is \x1B[1mdamaged.\r"),
              "Unable to load.\nThe file a\\u000Ab is \\u001B[1mdamaged.\\u000D");
    // A name as info writes it: quotes and backslashes escaped, and everything outside ASCII.
    EXPECT_EQ(escapedName("A \"B\" \\ \x1B\xC3\xA9"), "A \\\"B\\\" \\\\ \\u001B\\u00C3\\u00A9");
}

TEST(LoadWarnings, OneWarningLineForEachProblemSafeForTheTerminal)
{
    LoadReport report;
    report.floppy = true;
    report.problems = {{"PIANO.DMS", "missing", "an empty multisound"},
                       {"ST\x1B[1m.DMS", "shorter than its header", ""},
                       {"A\nwarning: B.DMS", "missing", "an empty multisound"}};
    std::ostringstream captured;
    auto* old = std::cerr.rdbuf(captured.rdbuf());
    printLoadWarnings(report);
    printLoadWarnings(LoadReport{}); // all found: nothing at all
    std::cerr.rdbuf(old);
    EXPECT_EQ(captured.str(), "warning: PIANO.DMS: missing; kept: an empty multisound\n"
                              "warning: ST\\u001B[1m.DMS: shorter than its header\n"
                              "warning: A\\u000Awarning: B.DMS: missing; kept: an empty multisound\n"); // one line each
}

} // namespace
