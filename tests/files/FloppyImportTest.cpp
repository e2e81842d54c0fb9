// SPDX-License-Identifier: GPL-3.0-or-later
#include "Disk.h"
#include "DmsFile.h"
#include "FileFixtures.h"
#include "FloppyImport.h"
#include "SplitValue.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace fixtures;
using namespace MultisoundLayout;

namespace {

// Builds floppy sets in memory or in temporary folders and checks what the import makes of them. A
// system file gives up to four systems of 32 programs and one directory; every directory entry
// becomes a multisound in the disk's pool, numbered by its position, filled from its DMS file or
// left as a bare 17-byte header. Each system then lists just the entries its programs use, and
// bytes 60 and 61 of a program are rewritten from directory positions to positions in that list.
// The tests enter through Disk::load, importFloppySystem or multisoundFromDms and share no state,
// so their order does not matter.
std::pair<int, int> multisoundsOf(const Program& program)
{
    return {program.params[60], program.params[61]};
}

// Records follow the header back to back, so sound 1 starts at 17 + 36 = 53. The pointer goes
// straight into params: sound must be below soundCount(), and field must be the offset of a split
// number, not of a single byte.
int recordValue(const Multisound& m, int sound, std::size_t field)
{
    return readSplitValue(m.params.data() + kHeaderSize + kRecordSize * static_cast<std::size_t>(sound) + field);
}

TEST(FloppyImport, SyntheticFloppySetImportsAndSurvivesSaveAndReload)
{
    TempDir dir;
    writeFile(dir.file("SYSTEM.DS1"), sampleFloppy().bytes());
    writeFile(dir.file("PNO!1.DMS"), dmsFile({60, 40}));
    writeFile(dir.file("BASS.DMS"), dmsFile({30}));
    writeFile(dir.file("unused.dms"), dmsFile({10}));
    writeFile(dir.file("CHOIR.DMS"), dmsFile({20}));

    Disk disk;
    disk.load(dir.file("SYSTEM.DS1"));
    EXPECT_EQ(disk.name, "");
    EXPECT_FALSE(disk.modified);

    ASSERT_EQ(disk.systems.size(), 2u);
    const System& a = disk.systems[0];
    const System& c = disk.systems[1];
    EXPECT_EQ(a.name, "System A");
    EXPECT_EQ(c.name, "System C");

    // Names and blocks byte for byte; unnamed programs keep their eight 0x00 bytes.
    EXPECT_EQ(a.programs[0].name, "PIANO 1 ");
    EXPECT_EQ(a.programs[1].name, std::string(8, '\0'));
    EXPECT_EQ(c.programs[0].name, "CHOIR 1 ");
    EXPECT_EQ(a.programs[3].params[0], 3);
    EXPECT_EQ(c.programs[3].params[79], (2 * 32 + 3 + 79) & 0x7F);

    // A plays directory entries 0 and 2 (9 is beyond the directory and becomes 0).
    EXPECT_EQ(a.multisoundList, (std::vector<MultisoundListEntry>{{"PNO? 1  ", 100}, {"BASS    ", 30}}));
    EXPECT_EQ(multisoundsOf(a.programs[0]), std::make_pair(0, 1));
    EXPECT_EQ(multisoundsOf(a.programs[1]), std::make_pair(1, 1));
    EXPECT_EQ(multisoundsOf(a.programs[2]), std::make_pair(0, 0));
    // C plays 0 (its other programs), 1 (missing: length 0), 2 and 4.
    EXPECT_EQ(c.multisoundList,
              (std::vector<MultisoundListEntry>{{"PNO? 1  ", 100}, {"STRINGS1", 0}, {"BASS    ", 30}, {"CHOIR   ", 20}}));
    EXPECT_EQ(multisoundsOf(c.programs[0]), std::make_pair(3, 1));
    EXPECT_EQ(multisoundsOf(c.programs[1]), std::make_pair(2, 3));
    EXPECT_EQ(multisoundsOf(c.programs[31]), std::make_pair(0, 0));

    // Every directory entry is in the pool, numbered by directory position.
    ASSERT_EQ(disk.multisounds.size(), 5u);
    const char* names[] = {"PNO? 1  ", "STRINGS1", "BASS    ", "UNUSED  ", "CHOIR   "};
    const int lengths[] = {100, 0, 30, 10, 20};
    for (int e = 0; e < 5; ++e) {
        SCOPED_TRACE(e);
        const Multisound& m = *disk.multisounds[static_cast<std::size_t>(e)];
        EXPECT_EQ(m.params[0], e);
        EXPECT_EQ(m.name(), names[e]);
        EXPECT_EQ(m.lengthInWords(), lengths[e]);
        EXPECT_EQ(m.pcmData().size(), 2u * static_cast<std::size_t>(lengths[e]));
    }
    const Multisound& piano = *disk.multisounds[0];
    ASSERT_EQ(piano.params.size(), 17u + 2 * 36);
    EXPECT_EQ(piano.params[15], 0x42);
    EXPECT_EQ(piano.params[16], 0x55);
    EXPECT_EQ(ByteVector(piano.params.begin() + 17, piano.params.begin() + 22), (ByteVector{96, 60, 0, 64, 64}));
    EXPECT_EQ(recordValue(piano, 1, kSoundWordLength), 40);
    EXPECT_EQ(recordValue(piano, 1, kLoopStart), 60);
    EXPECT_EQ(recordValue(piano, 1, kLoopLength), 40);
    EXPECT_EQ(piano.params[17 + 36 + 35], 1);
    // File word 0x8000 is the zero line, 0x00 0x40; word 1 (0x8010) is sample 2049.
    EXPECT_EQ(ByteVector(piano.pcmData().begin(), piano.pcmData().begin() + 4), (ByteVector{0x00, 0x40, 0x04, 0x40}));
    EXPECT_EQ(disk.multisounds[1]->params.size(), 17u);

    TempDir out;
    disk.save(out.file("floppy.dssdsk"));
    Disk back;
    back.load(out.file("floppy.dssdsk"));
    ASSERT_EQ(back.systems.size(), 2u);
    EXPECT_EQ(back.systems[0].programs[1].name, std::string(8, '\0'));
    EXPECT_EQ(back.systems[1].multisoundList, c.multisoundList);
    ASSERT_EQ(back.multisounds.size(), 5u);
    EXPECT_EQ(back.multisounds[3]->name(), "UNUSED  ");
    EXPECT_EQ(back.multisounds[0]->pcmData(), piano.pcmData());
    back.save(out.file("again.dssdsk"));
    EXPECT_EQ(readFile(out.file("again.dssdsk")), readFile(out.file("floppy.dssdsk")));
}

TEST(FloppyImport, NamesThatLeaveTheDirectoryCountAsMissing)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "floppy");
    const std::string floppyDir = (dir.path() / "floppy").string() + "/";
    writeFile(dir.file("EVIL.DMS"), dmsFile({10}));
    writeFile(floppyDir + "EVIL", dmsFile({10}));   // what a name cut at its 0x00 would open
    writeFile(floppyDir + "SAFE.DMS", dmsFile({10}));

    FloppySystem floppy;
    floppy.slotNames = {{0, "P"}};
    floppy.directory = {{"../EVIL ", 1}, {"..\\EVIL ", 1}, {std::string("EVIL\0\0\0\0", 8), 1}, {"SAFE    ", 1}};
    Disk disk;
    importFloppySystem(disk, floppy.bytes(), floppyDir, "");
    ASSERT_EQ(disk.multisounds.size(), 4u);
    for (int e = 0; e < 3; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(disk.multisounds[static_cast<std::size_t>(e)]->params.size(), 17u);
        EXPECT_TRUE(disk.multisounds[static_cast<std::size_t>(e)]->pcmData().empty());
    }
    EXPECT_EQ(disk.multisounds[3]->lengthInWords(), 10);
    EXPECT_EQ(floppyFileName("PNO? 1  "), "PNO!1.DMS");
    EXPECT_EQ(findFloppyFile(floppyDir, "../EVIL.DMS"), "");
}

TEST(FloppyImport, NamesThatAreNotUtf8OrThatWindowsForbidsAreLookedForAsTheSystemNamesFiles)
{
    // A floppy's names are bytes of the instrument's own: "CAF\xC9" is Latin-1, no UTF-8. Windows
    // names such a file in its ANSI code page, and the set is rescued there as it is elsewhere.
    TempDir dir;
    FloppySystem floppy;
    floppy.slotNames = {{0, "P"}};
    floppy.directory = {{"CAF\xC9    ", 10}, {"A:B     ", 10}, {"X*Y     ", 10}, {"GOOD    ", 10}};
    writeFile(dir.file("SYS.DS1"), floppy.bytes());
    writeFile(dir.file("CAF\xC9.DMS"), dmsFile({10}));
    writeFile(dir.file("GOOD.DMS"), dmsFile({10}));
#ifndef _WIN32
    writeFile(dir.file("A:B.DMS"), dmsFile({10}));
    writeFile(dir.file("X*Y.DMS"), dmsFile({10}));
#endif

    Disk disk;
    const LoadReport report = disk.load(dir.file("SYS.DS1"));
    ASSERT_EQ(disk.multisounds.size(), 4u);
    EXPECT_EQ(disk.multisounds[0]->name(), "CAF\xC9    ");
    EXPECT_EQ(disk.multisounds[0]->lengthInWords(), 10);
    EXPECT_EQ(disk.multisounds[3]->lengthInWords(), 10);
    // The name's Latin-1 byte is no MIDI data byte: said as for any name.
    std::vector<std::string> expected = {dir.file("CAF\xC9.DMS") + ": The multisound CAF\\u00C9     holds the byte 0xC9 at byte 4"
                                                                    " of its parameter block, which MIDI cannot carry; kept: the data as it is; Send refuses it"};
#ifdef _WIN32
    // No file of Windows can bear these names: the warning says so, and under which name it was looked for.
    const std::string empty = "; kept: a multisound without sounds or samples";
    const std::string forbidden = "\", which Windows cannot open: its file names cannot hold * : < > | \" ? or control characters";
    expected.push_back(dir.file("SYS.DS1") + ": the directory entry 2 names its multisound file \"A:B.DMS" + forbidden + empty);
    expected.push_back(dir.file("SYS.DS1") + ": the directory entry 3 names its multisound file \"X*Y.DMS" + forbidden + empty);
    EXPECT_EQ(disk.multisounds[1]->lengthInWords(), 0);
    EXPECT_EQ(disk.multisounds[2]->lengthInWords(), 0);
#else
    EXPECT_EQ(disk.multisounds[1]->lengthInWords(), 10);
    EXPECT_EQ(disk.multisounds[2]->lengthInWords(), 10);
#endif
    EXPECT_EQ(report.lines(), expected);
}

TEST(FloppyImport, ShortDmsFilesKeepWhatTheyHoldAndAgreeWithIt)
{
    const ByteVector full = dmsFile({10, 20});
    struct Case {
        const char* name;
        std::size_t size;
        int sounds;
        int words;
        std::vector<int> soundWords;
    };
    const std::vector<Case> cases = {
        {"empty", 0, 0, 0, {}},
        {"shorter than the header", 12, 0, 0, {}},
        {"one record of two", 13 + 21 + 20, 1, 0, {0}},
        {"15 and a half words", 349 + 31, 2, 15, {10, 5}},
        {"complete", full.size(), 2, 30, {10, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteVector file(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.size));
        const auto m = multisoundFromDms(file, 7, "CUT     ");
        EXPECT_EQ(m->params[0], 7);
        EXPECT_EQ(m->name(), "CUT     ");
        EXPECT_EQ(m->soundCount(), c.sounds);
        EXPECT_EQ(m->params.size(), 17u + 36 * static_cast<std::size_t>(c.sounds));
        EXPECT_EQ(m->lengthInWords(), c.words);
        EXPECT_EQ(m->pcmData().size(), 2u * static_cast<std::size_t>(c.words));
        for (int s = 0; s < c.sounds; ++s)
            EXPECT_EQ(recordValue(*m, s, kSoundWordLength), c.soundWords[static_cast<std::size_t>(s)]);
        if (c.sounds > 0) {
            EXPECT_EQ(m->params[15] & 0x40, 0x40); // the loop switch survives the cut
        }
    }
}

// A file cut inside its samples: a loop reaching past the words kept ends with them, one that
// lay wholly in what was lost is dropped (the sound then loops its last word, as a sound without
// a loop is written), and the rescue report says which; a sound with nothing left loops nothing.
TEST(FloppyImport, ACutKeepsNoLoopPastTheWordsItKept)
{
    const auto set24 = [](ByteVector& file, std::size_t offset, int value) {
        for (int b = 0; b < 3; ++b)
            file[offset + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
    };
    const struct {
        const char* name;
        int loopStart, loopLength;      // of the first sound, as the file states them
        int keptStart, keptLength;      // as the rescue keeps them
        std::string note;               // after "75 words of 400, the sounds cut to fit them"
    } cases[] = {
        {"past the words kept", 75, 150, 74, 1, ", the loop of sound 1 dropped (it lay outside the words kept)"},
        {"across the cut", 50, 150, 50, 25, ", the loop of sound 1 cut to end with the words kept"},
        {"within the words kept", 10, 40, 10, 40, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteVector file = dmsFile({300, 100});
        set24(file, 13 + 14, c.loopStart);
        set24(file, 13 + 17, c.loopLength);
        file.resize(349 + 2 * 75);
        DmsNotes notes;
        const auto m = multisoundFromDms(file, 0, "CUT     ", &notes);
        ASSERT_EQ(m->soundCount(), 2);
        EXPECT_EQ(recordValue(*m, 0, kSoundWordLength), 75);
        EXPECT_EQ(recordValue(*m, 0, kSoundPlayStartAddress + 6), 0); // the fixture's further value, already within
        EXPECT_EQ(recordValue(*m, 0, kLoopStart), c.keptStart);
        EXPECT_EQ(recordValue(*m, 0, kLoopLength), c.keptLength);
        EXPECT_EQ(recordValue(*m, 1, kSoundWordLength), 0);
        EXPECT_EQ(recordValue(*m, 1, kLoopStart), 75);
        EXPECT_EQ(recordValue(*m, 1, kLoopLength), 0);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].first, "the multisound file ends after 499 bytes, within its sample data");
        EXPECT_EQ(notes[0].second, "75 words of 400, the sounds cut to fit them" + c.note);
        // What an export writes into LoopInfo.txt: the loop within the sound's own words.
        const Sound sound = m->extractSound(0);
        EXPECT_LE(readSplitValue(sound.record.data() + kLoopStart) + readSplitValue(sound.record.data() + kLoopLength),
                  75);
    }

    // The further length is cut with the sound.
    ByteVector file = dmsFile({300});
    set24(file, 13 + 11, 300);
    file.resize(349 + 2 * 75);
    EXPECT_EQ(recordValue(*multisoundFromDms(file, 0, "CUT     "), 0, kSoundPlayStartAddress + 6), 75);
}

TEST(FloppyImport, EmptyDirectoryLeavesProgramsOnMultisoundZero)
{
    FloppySystem floppy;
    floppy.slotNames = {{3, "ONLY D  "}};
    // With no directory entries all of these numbers are out of range and must end as 0, even
    // though the list has no position 0 either.
    floppy.programMultisounds = {{3, {{3, 5}, {0, 200}}}};
    Disk disk;
    importFloppySystem(disk, floppy.bytes(), "/nonexistent/", "Named");
    EXPECT_EQ(disk.name, "Named");
    ASSERT_EQ(disk.systems.size(), 1u);
    EXPECT_EQ(disk.systems[0].name, "System D");
    EXPECT_TRUE(disk.systems[0].multisoundList.empty());
    EXPECT_TRUE(disk.multisounds.empty());
    for (const Program& program : disk.systems[0].programs)
        EXPECT_EQ(multisoundsOf(program), std::make_pair(0, 0));
}

TEST(FloppyImport, ClampedNumberPlaysTheFirstDirectoryEntry)
{
    // Only the clamped number leads to entry 0: it must still be listed, or the program would
    // point at whatever the list holds first.
    FloppySystem floppy;
    floppy.slotNames = {{0, "P"}};
    // Fills all 32 programs, so that no other program brings entry 0 into the list.
    floppy.programMultisounds[0].assign(32, {2, 2});
    floppy.programMultisounds[0][5] = {9, 2};
    floppy.directory = sampleFloppy().directory;
    Disk disk;
    importFloppySystem(disk, floppy.bytes(), "/nonexistent/", "");
    ASSERT_EQ(disk.systems.size(), 1u);
    const System& system = disk.systems[0];
    // The list follows directory order, not order of use: program 0 asks for entry 2 first, yet
    // entry 0 stands ahead of it.
    EXPECT_EQ(system.multisoundNames(), (std::vector<std::string>{"PNO? 1  ", "BASS    "}));
    EXPECT_EQ(multisoundsOf(system.programs[5]), std::make_pair(0, 1));
    EXPECT_EQ(multisoundsOf(system.programs[0]), std::make_pair(1, 1));
}

TEST(FloppyImport, DirectoryCountBeyondItsAreaStopsAt64Entries)
{
    // Entries past 64 would be read out of the program blocks.
    FloppySystem floppy;
    floppy.slotNames = {{0, "P"}};
    // Both sides of the limit: 63 is the last entry there can be, 64 is the first beyond it and
    // falls back to 0.
    floppy.programMultisounds = {{0, {{63, 64}}}};
    ByteVector data = floppy.bytes();
    // The count byte follows the names: 4 slots * 32 programs * 8 bytes = 1024.
    data[1024] = 200;
    Disk disk;
    importFloppySystem(disk, data, "/nonexistent/", "");
    EXPECT_EQ(disk.multisounds.size(), 64u);
    ASSERT_EQ(disk.systems.size(), 1u);
    EXPECT_EQ(disk.systems[0].multisoundList.size(), 2u); // entries 0 and 63
    EXPECT_EQ(multisoundsOf(disk.systems[0].programs[0]), std::make_pair(1, 0));
}

TEST(FloppyImport, ARescueSaysWhatItCouldNotRescue)
{
    TempDir dir;
    FloppySystem floppy;
    floppy.slotNames = {{0, "PIANO 1 "}};
    floppy.programMultisounds = {{0, {{0, 1}, {9, 0}, {2, 12}}}}; // P02 and P03 name entries beyond the directory
    floppy.directory = {{"GOOD    ", 10}, {"MISSING ", 10}, {"SHORT   ", 30}, {"FIFO    ", 10},
                        {"MANY    ", 100}, {"HIGH    ", 10}, {"EMPTY   ", 10}, {"../X    ", 10}};
    ByteVector system = floppy.bytes();
    system[1729 + 10] = 0x85; // a byte MIDI cannot carry in program P01's block
    writeFile(dir.file("SYS.DS1"), system);
    writeFile(dir.file("GOOD.DMS"), dmsFile({10}));
    const ByteVector full = dmsFile({10, 20});
    writeFile(dir.file("SHORT.DMS"), ByteVector(full.begin(), full.begin() + 349 + 31));
#ifdef _WIN32
    std::filesystem::create_directory(dir.path() / "FIFO.DMS"); // Windows has no FIFO in a folder; a folder is no file either
#else
    ASSERT_EQ(::mkfifo(dir.file("FIFO.DMS").c_str(), 0600), 0);
#endif
    writeFile(dir.file("MANY.DMS"), dmsFile(std::vector<int>(20, 5))); // 20 sounds stated, room for 16
    ByteVector high = dmsFile({10});
    high[13] = 0x90; // the first sound's top key
    writeFile(dir.file("HIGH.DMS"), high);
    writeFile(dir.file("EMPTY.DMS"), {});

    Disk disk;
    const LoadReport report = disk.load(dir.file("SYS.DS1"));
    EXPECT_TRUE(report.floppy);
    EXPECT_EQ(report.filesRead, (std::vector<std::string>{dir.file("SYS.DS1"), dir.file("GOOD.DMS"), dir.file("SHORT.DMS"),
                                                          dir.file("MANY.DMS"), dir.file("HIGH.DMS"), dir.file("EMPTY.DMS")}));
    const std::string empty = "; kept: a multisound without sounds or samples";
    const std::string refused = "; kept: the data as it is; Send refuses it";
    EXPECT_EQ(report.lines(),
              (std::vector<std::string>{
                  dir.file("SYS.DS1") + ": System A: the programs P02, P03 name multisounds beyond the 8 entries of the directory"
                      "; kept: they play its first multisound, \"GOOD    \", instead",
                  dir.file("SYS.DS1") + ": System A: the program P01 (PIANO 1 ) holds the byte 0x85 at byte 10 of its parameter block,"
                      " which MIDI cannot carry" + refused,
                  dir.file("MISSING.DMS") + ": the multisound file is missing" + empty,
                  dir.file("SHORT.DMS") + ": the multisound file ends after 380 bytes, within its sample data"
                      "; kept: 15 words of 30, the sounds cut to fit them, the loop of sound 2 cut to end with the words kept",
                  dir.file("FIFO.DMS") + ": the multisound file is not a regular file" + empty,
                  dir.file("MANY.DMS") + ": the multisound file states 20 sounds, more than the 16 it has room for"
                      "; kept: the first 16 sounds",
                  dir.file("HIGH.DMS") + ": The multisound HIGH     holds the byte 0x90 at byte 17 of its parameter block,"
                      " which MIDI cannot carry" + refused,
                  dir.file("EMPTY.DMS") + ": the multisound file is empty" + empty,
                  dir.file("SYS.DS1") + ": the directory entry 8 names its multisound file \"../X.DMS\", which would lie outside"
                      " the floppy's folder" + empty,
              }));

    // What was kept: the 16 sounds the file has room for, the loop switch with them.
    const Multisound& many = *disk.multisounds[4];
    EXPECT_EQ(many.soundCount(), 16);
    EXPECT_EQ(many.params.size(), 17u + 16 * 36);
    EXPECT_EQ(many.params[15], 0x40 | 16);
    EXPECT_EQ(many.lengthInWords(), 100);
    EXPECT_EQ(recordValue(many, 15, kSoundWordLength), 5);
    EXPECT_EQ(disk.multisounds[3]->params.size(), 17u); // the FIFO counts as missing

    // A complete set has nothing to report.
    TempDir clean;
    writeFile(clean.file("SYS.DS1"), [] {
        FloppySystem one;
        one.slotNames = {{0, "PIANO 1 "}};
        one.directory = {{"GOOD    ", 10}};
        return one.bytes();
    }());
    writeFile(clean.file("GOOD.DMS"), dmsFile({10}));
    Disk cleanDisk;
    const LoadReport cleanReport = cleanDisk.load(clean.file("SYS.DS1"));
    EXPECT_TRUE(cleanReport.clean()) << cleanReport.lines().front();
    EXPECT_EQ(cleanReport.filesRead, (std::vector<std::string>{clean.file("SYS.DS1"), clean.file("GOOD.DMS")}));
}

// A file made unreadable with chmod: POSIX's permissions.
#ifndef _WIN32
TEST(FloppyImport, AnUnreadableDmsFileIsReportedWithTheSystemsReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempDir dir;
    FloppySystem floppy;
    floppy.slotNames = {{0, "P"}};
    floppy.directory = {{"LOCKED  ", 10}};
    writeFile(dir.file("SYS.DS1"), floppy.bytes());
    writeFile(dir.file("LOCKED.DMS"), dmsFile({10}));
    ::chmod(dir.file("LOCKED.DMS").c_str(), 0);
    Disk disk;
    const LoadReport report = disk.load(dir.file("SYS.DS1"));
    EXPECT_EQ(report.lines(), (std::vector<std::string>{dir.file("LOCKED.DMS") + ": the multisound file cannot be read (Permission denied)"
                                                        "; kept: a multisound without sounds or samples"}));
}
#endif

TEST(FloppyImport, EachOfTheFiveNumbersOfASoundLandsInItsOwnField)
{
    // Five numbers that differ, need all three of their bytes and have bit 0 set: a field taken
    // for another, a byte dropped or a bit lost shows.
    const int numbers[5] = {0x11171, 0x2A3B5, 0x4C6D7, 0x6E8F9, 0x7FFFD};
    const int words = numbers[0];
    ByteVector file(349 + 2 * static_cast<std::size_t>(words), 0);
    file[8] = static_cast<std::uint8_t>(words), file[9] = static_cast<std::uint8_t>(words >> 8), file[10] = static_cast<std::uint8_t>(words >> 16);
    file[11] = 0x41;
    const std::uint8_t head[5] = {0x5F, 0x3C, 0x11, 0x42, 0x37};
    std::copy_n(head, 5, file.begin() + 13);
    for (int f = 0; f < 5; ++f)
        for (int b = 0; b < 3; ++b)
            file[13 + 5 + 3 * static_cast<std::size_t>(f) + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(numbers[f] >> (8 * b));
    file[13 + 20] = 0x82;

    const auto m = multisoundFromDms(file, 0, "BIG     ");
    ASSERT_EQ(m->soundCount(), 1);
    EXPECT_EQ(m->lengthInWords(), words);
    EXPECT_EQ(ByteVector(m->params.begin() + 17, m->params.begin() + 22), ByteVector(head, head + 5));
    const std::size_t fields[5] = {kSoundWordLength, kSoundPlayStartAddress, 17, kLoopStart, kLoopLength};
    for (int f = 0; f < 5; ++f)
        EXPECT_EQ(recordValue(*m, 0, fields[f]), numbers[f]) << "field at record offset " << fields[f];
    EXPECT_EQ(m->params[17 + 35], 0x82);
    EXPECT_EQ(m->pcmData().size(), 2u * static_cast<std::size_t>(words));
}

TEST(FloppyImport, ASlotIsInUseWhenAnyProgramIsNamedNotOnlyTheFirst)
{
    FloppySystem floppy;
    floppy.directory = {{"ONE     ", 5}};
    ByteVector data = floppy.bytes();
    const std::string late = "LATE    ";
    // Slot B's names start at byte 256, after 32 names of 8 bytes; its eighth name starts at 312.
    std::copy(late.begin(), late.end(), data.begin() + 256 + 7 * 8); // slot B, program 8; program 1 unnamed
    Disk disk;
    importFloppySystem(disk, data, "/nonexistent/", "");
    ASSERT_EQ(disk.systems.size(), 1u);
    EXPECT_EQ(disk.systems[0].name, "System B");
    // The zero bytes stay as the name: being in a slot that is in use does not give an unnamed
    // program a name.
    EXPECT_EQ(disk.systems[0].programs[0].name, std::string(8, '\0'));
    EXPECT_EQ(disk.systems[0].programs[7].name, late);
}

} // namespace
