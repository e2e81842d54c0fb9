// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadReport.h"
#include "MidiSafeBytes.h"
#include "SyntheticSystem.h"

#include <gtest/gtest.h>

#include <functional>

// Checks the texts that tell a user what is wrong with loaded data. findByteMidiCannotCarry looks
// through an image's programs, multisound list, parameter blocks and sample data for a byte with
// its top bit set, as MIDI data bytes have seven bits. Each case damages a new image in at most
// one place, so the finding can be matched word for word. LoadReport turns recorded problems into
// one line each.
TEST(MidiSafeBytes, EveryPlaceAByteOfEightBitsCanHideIsNamed)
{
    struct Case {
        const char* name;
        std::function<void(SystemImage&)> damage;
        const char* expected; // empty: nothing to report
    };
    // Programs and list entries are counted from 1 in the messages, so index 4 is P05, while byte
    // offsets count from 0. The smallest refused value is 0x80.
    const Case cases[] = {
        {"clean image", [](SystemImage&) {}, ""},
        {"program name", [](SystemImage& i) { i.programs[4].name[2] = '\xC4'; },
         "The program P05 (" "\x21" "N\\u00C4-NAME) holds the byte 0xC4 at byte 2 of its name, which MIDI cannot carry."},
        {"program block", [](SystemImage& i) { i.programs[31].params[79] = 0x80; },
         "The program P32 (!NO-NAME) holds the byte 0x80 at byte 79 of its parameter block, which MIDI cannot carry."},
        {"list entry name", [](SystemImage& i) { i.multisoundList[0].name[7] = '\xFF'; },
         "The multisound list entry 1 (PIANO  \\u00FF) holds the byte 0xFF at byte 7 of its name, which MIDI cannot carry."},
        {"multisound block", [](SystemImage& i) { i.multisounds[0]->params[16] = 0x9A; },
         "The multisound PIANO    holds the byte 0x9A at byte 16 of its parameter block, which MIDI cannot carry."},
        {"sample data", [](SystemImage& i) { i.multisounds[0]->mutablePcmData()[13] = 0x81; },
         "The multisound PIANO    holds the byte 0x81 at byte 13 of its sample data, which MIDI cannot carry."},
    };
    for (const auto& c : cases) {
        SystemImage image = makeImage("One", {makeLoopedMultisound("PIANO", {10})});
        c.damage(image);
        const auto found = findByteMidiCannotCarry(image);
        if (*c.expected == '\0')
            EXPECT_FALSE(found.has_value()) << c.name << ": " << found.value_or("");
        else
            EXPECT_EQ(found.value_or("(nothing)"), c.expected) << c.name;
    }
}

TEST(LoadReport, LinesNameTheFileTheProblemAndWhatWasKept)
{
    LoadReport report;
    EXPECT_TRUE(report.clean());
    report.problems = {{"PIANO.DMS", "missing", "an empty multisound"}, {"", "the directory is damaged", ""}};
    EXPECT_FALSE(report.clean());
    // An empty file name drops the name and its colon, and an empty kept text drops the "; kept:"
    // part.
    EXPECT_EQ(report.lines(), (std::vector<std::string>{"PIANO.DMS: missing; kept: an empty multisound",
                                                        "the directory is damaged"}));
}
