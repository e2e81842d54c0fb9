// SPDX-License-Identifier: GPL-3.0-or-later
// The changes of a Disk as both faces make them: refused with the user's text and the Disk left
// byte for byte as it was, applied alike through the session (tabrel-cli) and through an undoable
// edit (the app), undone and done again; and the import's rate, refusals, build and add.
#include "AudioImport.h"
#include "DiskAdd.h"
#include "DiskOperation.h"
#include "DiskSession.h"
#include "FileFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using fixtures::makeMultisound;
using fixtures::saveToBytes;

namespace {

// Takes the multisound by value, so a temporary can be passed in and returned changed. The tests
// below expect params[0] to hold the zero-based place in the System's list: LEAD joins Strings
// after PIANO and STRINGS1 and so gets 2, while the first multisound of a new System gets 0.
Multisound numbered(Multisound multisound, std::uint8_t number)
{
    multisound.params[0] = number;
    return multisound;
}

// Pianos: PIANO, EXTRA (every program plays PIANO); Strings: PIANO, STRINGS1 (program 6,
// ENSEMBLE, plays STRINGS1); Solo: SOLO, which every program plays.
void fillDisk(Disk& disk)
{
    // Has to come first: the next line adds to row 0, which must exist by then, and Solo must land
    // behind Pianos and Strings, at row 2, because the tests address Systems by row.
    fixtures::fillSampleDisk(disk);
    // The change is run directly on the Disk, without a session or an edit. A row number adds to
    // that System; no row and a name, as on the next line, makes a new one.
    DiskOperation::addMultisound(disk, 0u, "", makeMultisound("EXTRA   ", {8}, 3)).change(disk);
    DiskOperation::addMultisound(disk, std::nullopt, "Solo", makeMultisound("SOLO    ", {6}, 4)).change(disk);
    // The additions above are setup, not edits. With the flag cleared, a later check of modified()
    // tells only what the operation under test did.
    disk.modified = false;
}

// The Disk's name, each System as "NAME: LIST" with the list's names trimmed, and the pool.
std::string contents(const Disk& disk)
{
    // "PIANO   " has its last non-space at index 4, so five characters are kept. For a name of
    // spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an empty
    // string.
    const auto trimmed = [](std::string name) { return name.substr(0, name.find_last_not_of(' ') + 1); };
    std::string text = disk.name + "| ";
    for (const auto& system : disk.systems) {
        // The lists and the pool are written separately because a multisound shared by Systems is
        // listed in each of them but pooled once. The text holds names only; sample data is
        // compared through the saved bytes.
        text += system.name + ":";
        for (const auto& entry : system.multisoundList)
            text += " " + trimmed(entry.name);
        text += "; ";
    }
    text += "pool:";
    for (const auto& multisound : disk.multisounds)
        text += " " + trimmed(multisound->name());
    return text;
}

using Make = std::function<DiskOperation(const Disk&)>;

// An add of collections, made in a working copy: a System "Extra" listing a SOLO other than the
// Disk's and a multisound new to it.
DiskOperation addedExtra(const Disk& disk)
{
    SystemImage image;
    image.name = "Extra";
    // SOLO is made with one sound of length 5 and seed 8, where the Disk's own has length 6 and
    // seed 4. Equal names with different content make the add rename the newcomer to SOLO~2
    // instead of sharing the pooled one.
    for (const auto& [name, seed] : {std::pair{"SOLO    ", 8}, std::pair{"NEW     ", 9}}) {
        image.multisounds.push_back(std::make_unique<Multisound>(makeMultisound(name, {5}, static_cast<std::uint8_t>(seed))));
        image.multisoundList.push_back({name, 5});
    }
    // The Disk is const here and must stay untouched until the operation is applied, so the System
    // goes into a copy, and the operation is then made from the Disk and that copy.
    auto copy = workingCopy(disk);
    addSystemSharing(*copy, std::move(image));
    return DiskOperation::addedInCopy(disk, copy);
}

} // namespace

TEST(DiskOperation, EachIsAppliedAlikeByBothFacesAndUndoneAndRedoneByteForByte)
{
    // Each row holds a function that makes the operation, not the operation itself, because it is
    // made twice, each time from the Disk it will change. Rows and programs are zero-based in the
    // calls: copyProgram(d, 1, 5, 0, 9) copies program 6 of Strings to program 10 of Pianos.
    const struct {
        const char* description;
        Make make;
        // The lists and the pool can change independently. Choosing PIANO in Solo lengthens Solo's
        // list but not the pool, which has PIANO already. Removing Pianos drops EXTRA from the
        // pool, as no other System lists it, but keeps PIANO, which Strings still uses.
        const char* after;
    } operations[] = {
        {"Copy to System", [](const Disk& d) { return DiskOperation::copyMultisound(d, 0, 1, "EXTRA"); },
         "New Disk| Pianos: PIANO EXTRA; Strings: PIANO STRINGS1 EXTRA; Solo: SOLO; pool: PIANO STRINGS1 EXTRA SOLO"},
        {"Remove Multisound", [](const Disk& d) { return DiskOperation::removeMultisound(d, 0, "EXTRA"); },
         "New Disk| Pianos: PIANO; Strings: PIANO STRINGS1; Solo: SOLO; pool: PIANO STRINGS1 SOLO"},
        {"Copy Program", [](const Disk& d) { return DiskOperation::copyProgram(d, 1, 5, 0, 9); },
         "New Disk| Pianos: PIANO EXTRA STRINGS1; Strings: PIANO STRINGS1; Solo: SOLO; pool: PIANO STRINGS1 EXTRA SOLO"},
        {"Choose Multisound", [](const Disk& d) { return DiskOperation::assignMultisound(d, 2, 0, "PIANO", Oscillators::Both); },
         "New Disk| Pianos: PIANO EXTRA; Strings: PIANO STRINGS1; Solo: SOLO PIANO; pool: PIANO STRINGS1 EXTRA SOLO"},
        {"Import Audio",
         [](const Disk& d) { return DiskOperation::addMultisound(d, 1u, "", numbered(makeMultisound("LEAD    ", {4}, 5), 2)); },
         "New Disk| Pianos: PIANO EXTRA; Strings: PIANO STRINGS1 LEAD; Solo: SOLO; pool: PIANO STRINGS1 EXTRA SOLO LEAD"},
        {"Add to Disk", addedExtra,
         "New Disk| Pianos: PIANO EXTRA; Strings: PIANO STRINGS1; Solo: SOLO; Extra: SOLO~2 NEW; "
         "pool: PIANO STRINGS1 EXTRA SOLO SOLO~2 NEW"},
        {"Rename Disk 'New Disk'", [](const Disk& d) { return DiskOperation::renameDisk(d, "Mine"); },
         "Mine| Pianos: PIANO EXTRA; Strings: PIANO STRINGS1; Solo: SOLO; pool: PIANO STRINGS1 EXTRA SOLO"},
        {"Rename System 'Strings'", [](const Disk& d) { return DiskOperation::renameSystem(d, 1, "Cellos"); },
         "New Disk| Pianos: PIANO EXTRA; Cellos: PIANO STRINGS1; Solo: SOLO; pool: PIANO STRINGS1 EXTRA SOLO"},
        {"Remove System 'Solo'", [](const Disk& d) { return DiskOperation::removeSystem(d, 2); },
         "New Disk| Pianos: PIANO EXTRA; Strings: PIANO STRINGS1; pool: PIANO STRINGS1 EXTRA"},
        {"Remove System 'Pianos'", [](const Disk& d) { return DiskOperation::removeSystem(d, 0); },
         "New Disk| Strings: PIANO STRINGS1; Solo: SOLO; pool: PIANO STRINGS1 SOLO"},
        {"Move System 'Solo' Up", [](const Disk& d) { return DiskOperation::moveSystem(d, 2, 1); },
         "New Disk| Pianos: PIANO EXTRA; Solo: SOLO; Strings: PIANO STRINGS1; pool: PIANO STRINGS1 EXTRA SOLO"},
        {"Move System 'Pianos' Down", [](const Disk& d) { return DiskOperation::moveSystem(d, 0, 1); },
         "New Disk| Strings: PIANO STRINGS1; Pianos: PIANO EXTRA; Solo: SOLO; pool: PIANO STRINGS1 EXTRA SOLO"},
    };
    for (const auto& o : operations) {
        SCOPED_TRACE(o.description);
        // tabrel-cli: applied through the session.
        DiskSession session;
        session.newDisk();
        fillDisk(session.disk());
        // Taken before the operation is even made; undo has to bring back exactly these bytes.
        const ByteVector before = saveToBytes(session.disk());
        const DiskOperation operation = o.make(session.disk());
        EXPECT_EQ(operation.description, o.description);
        session.apply(operation);
        EXPECT_EQ(contents(session.disk()), o.after);
        EXPECT_TRUE(session.modified());
        const ByteVector after = saveToBytes(session.disk());

        // The app: the same operation as an edit that its undo manager takes back and does again.
        Disk disk;
        // This Disk must start out equal to the session's, or comparing its bytes with those from
        // the session would mean nothing.
        fillDisk(disk);
        // Constructing the edit already applies the change, which is why the next line compares
        // with the result without calling redo.
        DiskEdit edit(disk, o.make(disk).change);
        EXPECT_EQ(saveToBytes(disk), after);
        // The second round shows that a redo leaves the edit able to undo again, and that nothing
        // drifts when the pair is repeated.
        for (int round = 0; round < 2; ++round) {
            // A failed ASSERT leaves the whole test, so the remaining operations are then not
            // tried; the byte checks after it would have no meaning.
            ASSERT_TRUE(edit.undo(disk));
            EXPECT_EQ(saveToBytes(disk), before);
            ASSERT_TRUE(edit.redo(disk));
            EXPECT_EQ(saveToBytes(disk), after);
        }
    }
}

TEST(DiskOperation, ARefusalSaysWhyAndLeavesTheDiskAsItWas)
{
    const struct {
        const char* name;
        Make make;
        // Messages count from 1 where calls count from 0: row 3 is reported as row 4, program 32
        // as program 33. Some print the name as it was passed, PIANO, others the stored one padded
        // to eight characters, which explains the gap before the full stop in "PIANO   .".
        const char* message;
    } refusals[] = {
        // Checked as the operation is made.
        {"no System there", [](const Disk& d) { return DiskOperation::copyMultisound(d, 3, 0, "PIANO"); },
         "There is no System at row 4 of the Disk named New Disk."},
        {"to no System", [](const Disk& d) { return DiskOperation::copyMultisound(d, 0, 7, "PIANO"); },
         "There is no System at row 8 of the Disk named New Disk."},
        {"a name the System lacks", [](const Disk& d) { return DiskOperation::removeMultisound(d, 2, "PIANO"); },
         "The System named Solo has no multisound named PIANO."},
        {"no program 33", [](const Disk& d) { return DiskOperation::copyProgram(d, 0, 0, 1, 32); },
         "There is no program 33: the DSS-1's programs are numbered 1 to 32."},
        {"assign in no System", [](const Disk& d) { return DiskOperation::assignMultisound(d, 3, 0, "PIANO", Oscillators::One); },
         "There is no System at row 4 of the Disk named New Disk."},
        {"rename no System", [](const Disk& d) { return DiskOperation::renameSystem(d, 3, "X"); },
         "There is no System at row 4 of the Disk named New Disk."},
        {"remove no System", [](const Disk& d) { return DiskOperation::removeSystem(d, 3); },
         "There is no System at row 4 of the Disk named New Disk."},
        {"move past the end", [](const Disk& d) { return DiskOperation::moveSystem(d, 2, 3); },
         "There is no System at row 4 of the Disk named New Disk."},
        // Checked by the change against the whole Disk, before it changes anything.
        {"listed already", [](const Disk& d) { return DiskOperation::copyMultisound(d, 1, 0, "PIANO"); },
         "The System named Pianos already holds the multisound PIANO   ."},
        {"still played", [](const Disk& d) { return DiskOperation::removeMultisound(d, 1, "STRINGS1"); },
         "The multisound STRINGS1 cannot be removed from the System named Strings: it is played by program 6 "
         "\"ENSEMBLE\". Assign another multisound to it first."},
        {"nowhere on the Disk", [](const Disk& d) { return DiskOperation::assignMultisound(d, 2, 0, "ORGAN", Oscillators::Both); },
         "There is no multisound named ORGAN in the System named Solo or elsewhere on the Disk named New Disk."},
        {"a different multisound of a pooled name",
         [](const Disk& d) { return DiskOperation::addMultisound(d, 2u, "", makeMultisound("PIANO   ", {10, 20}, 9)); },
         "Name conflict when adding System to Disk. A different multisound named PIANO    is already in the Disk."},
        {"beyond the DSS-1's memory",
         [](const Disk& d) { return DiskOperation::addMultisound(d, std::nullopt, "Big", makeMultisound("BIG     ", {262145}, 9)); },
         "The System named Big would need 262145 words of sample memory; the DSS-1 holds 262144 (1 too many)."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        DiskSession session;
        session.newDisk();
        fillDisk(session.disk());
        const ByteVector before = saveToBytes(session.disk());
        try {
            // Making and applying stand in the same try, so a row passes whichever of the two
            // steps refuses. Where the making throws, apply is not reached.
            session.apply(r.make(session.disk()));
            // ADD_FAILURE records the failure and goes on, so the checks of the bytes and the flag
            // still run for this row.
            ADD_FAILURE() << "not refused";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), r.message);
        }
        EXPECT_EQ(saveToBytes(session.disk()), before);
        // Equal bytes alone would not show that a refused change had marked the Disk as modified.
        EXPECT_FALSE(session.modified());
    }
}

namespace {

// What an import decoded, as far as AudioImport asks: the words needed at each rate are given,
// the decoding that finds the sufficient rate and the build are counted.
struct FakeDecoded {
    std::vector<RateNeed> needs;
    int sufficient = 16000;
    int sufficientCalls = 0;
    int builds = 0;
    std::vector<std::string> remarks{"a.wav: no loop"};

    std::size_t soundCount() const { return 1; }
    const std::vector<std::string>& notes() const { return remarks; }
    std::vector<RateNeed> wordsAtEachRate() const { return needs; }
    // Counted because the tests require that this decoding is skipped when the user asks for a
    // rate.
    int sufficientRate()
    {
        ++sufficientCalls;
        return sufficient;
    }
    Multisound build(const std::string& name, int rate, std::uint8_t number, const ProgressCallback&)
    {
        ++builds;
        // The note appears only once a build has run, and each further build adds another, so
        // notes() gives different answers before and after.
        remarks.push_back("a.wav: 3 words clip");
        // The rate is made visible in the result as the sound's length: 16000 gives one sound of
        // length 16.
        return numbered(makeMultisound(name, {static_cast<int>(rate / 1000)}, 7), number);
    }
};

// 400000, 270000, 150000 and 100000 words at 48, 32, 24 and 16 kHz: a new System (262144 words
// free) takes the two lower rates only.
std::shared_ptr<FakeDecoded> decoded(int sufficient)
{
    // Shared with the AudioImport, so a test can still read the counters after the import has used
    // the decoder.
    auto fake = std::make_shared<FakeDecoded>();
    // Ordered from the highest rate to the lowest. The test where nothing fits relies on it when
    // it changes entry 2 (24000 Hz) and the last one (16000 Hz).
    fake->needs = {{48000, 400000}, {32000, 270000}, {24000, 150000}, {16000, 100000}};
    fake->sufficient = sufficient;
    return fake;
}

// Has to agree with the needs set in decoded(): a line is marked when its words exceed the 262144
// free, as 270000 does and 150000 does not.
const char* const kPlanLines = "  48000 Hz:  400000 words needed (does not fit)\n"
                               "  32000 Hz:  270000 words needed (does not fit)\n"
                               "  24000 Hz:  150000 words needed\n"
                               "  16000 Hz:  100000 words needed\n"
                               "  words free: 262144 of 262144";

} // namespace

TEST(AudioImport, TheRateIsTheOneAskedOrTheLowestThatKeepsTheBandwidthElseTheHighestThatFits)
{
    Disk disk;
    fillDisk(disk);
    // Aims at a System that is not on the Disk yet, so the whole memory counts as free whatever
    // the other Systems hold.
    const ImportTarget newSystem(disk, std::nullopt, "New");
    const struct {
        const char* name;
        std::optional<int> asked;
        int sufficient;
        // A refused row must also give a rate in asked, since the expected message below
        // dereferences it.
        std::optional<int> chosen; // none: refused
        bool decodes;              // the sounds are decoded to find the sufficient rate
    } cases[] = {
        {"auto, the bandwidth kept at the lowest", std::nullopt, 16000, 16000, true},
        {"auto, the bandwidth needs more than fits", std::nullopt, 48000, 24000, true},
        {"asked and fitting", 24000, 48000, 24000, false},
        {"asked and too big", 32000, 16000, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new decoder for each row, so the count of decodings starts at 0.
        auto fake = decoded(c.sufficient);
        AudioImport import(disk, newSystem, fake);
        if (c.chosen) {
            // In the second row 48000 Hz would keep the bandwidth but needs 400000 words, so the
            // choice falls to 24000 Hz, the highest that fits with 150000. In the third, the asked
            // 24000 is taken although 48000 would be needed to keep the bandwidth.
            EXPECT_EQ(import.rate(c.asked, "PAD     "), *c.chosen);
        } else {
            try {
                import.rate(c.asked, "PAD     ");
                ADD_FAILURE() << "not refused";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), "The multisound PAD      does not fit into the System named New at "
                                                     + std::to_string(*c.asked) + " Hz:\n" + kPlanLines);
            }
        }
        EXPECT_EQ(fake->sufficientCalls, c.decodes ? 1 : 0);
    }

    // Nothing fits: the same refusal for both faces, or without a name before the app asks it.
    auto fake = decoded(16000);
    // One word more than is free, the smallest excess. With 48000 and 32000 Hz too big already,
    // changing the two lower rates leaves none that fits.
    fake->needs.back().words = 262145;
    fake->needs[2].words = 262145;
    AudioImport full(disk, newSystem, fake);
    // Returns the message, or a text that matches none of the expectations, so a missing refusal
    // fails the checks below.
    const auto refusal = [&](const std::optional<std::string>& name) {
        try {
            full.rate(std::nullopt, name);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("not refused");
    };
    // rfind with position 0 matches only at the start, so this checks the opening line and leaves
    // the list of rates to the last check.
    EXPECT_EQ(refusal("PAD     ").rfind("The multisound PAD      does not fit into the System named New at any rate:\n", 0), 0u);
    EXPECT_EQ(refusal(std::nullopt).rfind("The new multisound does not fit into the System New at any rate:\n", 0), 0u);
    EXPECT_NE(refusal(std::nullopt).find("  16000 Hz:  262145 words needed (does not fit)\n  words free: 262144 of 262144"),
              std::string::npos);
}

TEST(AudioImport, BuildsUnderACheckedNameAndAddsAsOneOperation)
{
    DiskSession session;
    session.newDisk();
    fillDisk(session.disk());
    const ByteVector before = saveToBytes(session.disk());

    // A name the System lists already is refused before anything is decoded.
    auto fake = decoded(16000);
    // The System is given by its row, so the name stays empty. The decoder is shared with the
    // second import below, which works only because this one never gets as far as building.
    AudioImport intoPianos(session.disk(), ImportTarget(session.disk(), 0u, ""), fake);
    EXPECT_THROW(intoPianos.build("EXTRA   ", 16000), std::runtime_error);
    EXPECT_EQ(fake->builds, 0);

    // Into a new System: numbered as the first of its list; the notes grow with what the build found.
    AudioImport intoNew(session.disk(), ImportTarget(session.disk(), std::nullopt, "New"), fake);
    // The rate is settled first and passed on to the build; here it is 16000, the lowest, which is
    // sufficient and fits.
    const Multisound built = intoNew.build("PAD     ", intoNew.rate(std::nullopt, "PAD     "));
    EXPECT_EQ(built.params[0], 0);
    EXPECT_EQ(intoNew.notes(), (std::vector<std::string>{"a.wav: no loop", "a.wav: 3 words clip"}));
    EXPECT_EQ(saveToBytes(session.disk()), before) << "nothing added before the operation is applied";

    // The operation is made from the Disk as it is now and the multisound built earlier; the Disk
    // changes only when the session applies it.
    const DiskOperation add = intoNew.add(session.disk(), built);
    EXPECT_EQ(add.description, "Import Audio");
    session.apply(add);
    EXPECT_EQ(contents(session.disk()),
              "New Disk| Pianos: PIANO EXTRA; Strings: PIANO STRINGS1; Solo: SOLO; New: PAD; pool: PIANO STRINGS1 EXTRA SOLO PAD");
    // Asked after the operation is applied: the new System stands behind Pianos, Strings and Solo,
    // at row 3.
    EXPECT_EQ(intoNew.addedRow(session.disk()), 3u);
    // contents() compares names only, so the samples are checked here to be those that were built.
    EXPECT_EQ(session.disk().findMultisound("PAD     ")->pcmData(), built.pcmData());
}
