#include "Disk.h"
#include "DmsFile.h"
#include "FileFixtures.h"
#include "FloppyImport.h"
#include "SplitValue.h"

#include <gtest/gtest.h>

using namespace fixtures;
using namespace MultisoundLayout;

namespace {

std::pair<int, int> multisoundsOf(const Program& program)
{
    return {program.params[60], program.params[61]};
}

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
        EXPECT_EQ(m.pcmData.size(), 2u * static_cast<std::size_t>(lengths[e]));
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
    EXPECT_EQ(ByteVector(piano.pcmData.begin(), piano.pcmData.begin() + 4), (ByteVector{0x00, 0x40, 0x04, 0x40}));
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
    EXPECT_EQ(back.multisounds[0]->pcmData, piano.pcmData);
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
        EXPECT_TRUE(disk.multisounds[static_cast<std::size_t>(e)]->pcmData.empty());
    }
    EXPECT_EQ(disk.multisounds[3]->lengthInWords(), 10);
    EXPECT_EQ(floppyFileName("PNO? 1  "), "PNO!1.DMS");
    EXPECT_EQ(findFloppyFile(floppyDir, "../EVIL.DMS"), "");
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
        EXPECT_EQ(m->pcmData.size(), 2u * static_cast<std::size_t>(c.words));
        for (int s = 0; s < c.sounds; ++s)
            EXPECT_EQ(recordValue(*m, s, kSoundWordLength), c.soundWords[static_cast<std::size_t>(s)]);
        if (c.sounds > 0) {
            EXPECT_EQ(m->params[15] & 0x40, 0x40); // the loop switch survives the cut
        }
    }
}

TEST(FloppyImport, EmptyDirectoryLeavesProgramsOnMultisoundZero)
{
    FloppySystem floppy;
    floppy.slotNames = {{3, "ONLY D  "}};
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
    floppy.programMultisounds[0].assign(32, {2, 2});
    floppy.programMultisounds[0][5] = {9, 2};
    floppy.directory = sampleFloppy().directory;
    Disk disk;
    importFloppySystem(disk, floppy.bytes(), "/nonexistent/", "");
    ASSERT_EQ(disk.systems.size(), 1u);
    const System& system = disk.systems[0];
    EXPECT_EQ(system.multisoundNames(), (std::vector<std::string>{"PNO? 1  ", "BASS    "}));
    EXPECT_EQ(multisoundsOf(system.programs[5]), std::make_pair(0, 1));
    EXPECT_EQ(multisoundsOf(system.programs[0]), std::make_pair(1, 1));
}

TEST(FloppyImport, DirectoryCountBeyondItsAreaStopsAt64Entries)
{
    // Entries past 64 would be read out of the program blocks.
    FloppySystem floppy;
    floppy.slotNames = {{0, "P"}};
    floppy.programMultisounds = {{0, {{63, 64}}}};
    ByteVector data = floppy.bytes();
    data[1024] = 200;
    Disk disk;
    importFloppySystem(disk, data, "/nonexistent/", "");
    EXPECT_EQ(disk.multisounds.size(), 64u);
    ASSERT_EQ(disk.systems.size(), 1u);
    EXPECT_EQ(disk.systems[0].multisoundList.size(), 2u); // entries 0 and 63
    EXPECT_EQ(multisoundsOf(disk.systems[0].programs[0]), std::make_pair(1, 0));
}

} // namespace
