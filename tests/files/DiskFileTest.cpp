#include "BSONDocument.h"
#include "BSONElement.h"
#include "Disk.h"
#include "DiskFile.h"
#include "FileFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>


using namespace fixtures;

namespace {

ByteVector bytesOf(const std::string& text)
{
    return ByteVector(text.begin(), text.end());
}

std::string loadError(const std::string& path)
{
    Disk disk;
    try {
        disk.load(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST(DiskFile, EmptyDiskIsWrittenByteForByte)
{
    TempDir dir;
    Disk disk("D");
    disk.modified = true;
    disk.save(dir.file("d.dssdsk"));
    EXPECT_FALSE(disk.modified);

    ByteVector expected = {0x51, 0, 0, 0};
    auto add = [&](std::initializer_list<int> part) { for (int b : part) expected.push_back(static_cast<std::uint8_t>(b)); };
    add({0x02, 'T', 'y', 'p', 'e', 0, 5, 0, 0, 0, 'D', 'i', 's', 'k', 0});
    add({0x02, 'V', 'e', 'r', 's', 'i', 'o', 'n', 0, 4, 0, 0, 0, '0', '.', '1', 0});
    add({0x02, 'N', 'a', 'm', 'e', 0, 2, 0, 0, 0, 'D', 0});
    add({0x03, 'S', 'y', 's', 't', 'e', 'm', 's', 0, 5, 0, 0, 0, 0});
    add({0x03, 'M', 'u', 'l', 't', 'i', 's', 'o', 'u', 'n', 'd', 's', 0, 5, 0, 0, 0, 0});
    add({0});
    EXPECT_EQ(readFile(dir.file("d.dssdsk")), expected);

    Disk back;
    back.load(dir.file("d.dssdsk"));
    EXPECT_EQ(back.name, "D");
    EXPECT_TRUE(back.systems.empty());
    EXPECT_TRUE(back.multisounds.empty());
}

TEST(DiskFile, MultisoundAndProgramDocumentsAreWrittenByteForByte)
{
    Multisound m;
    m.params.assign(17, 0);
    m.pcmData = {0x00, 0x40};
    ByteVector expected = {0x33, 0, 0, 0, 0x05, 'P', 'a', 'r', 'a', 'm', 's', 0, 17, 0, 0, 0, 0x80};
    expected.insert(expected.end(), 17, 0);
    for (int b : std::initializer_list<int>{0x05, 'P', 'C', 'M', 'D', 'a', 't', 'a', 0, 2, 0, 0, 0, 0x80, 0x00, 0x40, 0})
        expected.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(encode(m.toBson()), expected);

    Program program("ABCDEFGH");
    const ByteVector doc = encode(program.toBson());
    const ByteVector head = {0x75, 0, 0, 0, 0x02, 'N', 'a', 'm', 'e', 0, 9, 0, 0, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0,
                             0x05, 'P', 'a', 'r', 'a', 'm', 's', 0, 80, 0, 0, 0, 0x80};
    ASSERT_EQ(doc.size(), head.size() + 80 + 1);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), doc.begin()));
    EXPECT_TRUE(std::equal(defaultProgramParams.begin(), defaultProgramParams.end(), doc.begin() + static_cast<std::ptrdiff_t>(head.size())));
}

TEST(DiskFile, SaveLoadSaveGivesIdenticalBytes)
{
    TempDir dir;
    Disk disk("My Disk");
    fillSampleDisk(disk);
    const std::string path = dir.file("Ünïcödé ✓.dssdsk"); // paths are UTF-8
    disk.save(path);
    EXPECT_EQ(disk.toBson().encodedSize(), readFile(path).size());

    Disk back;
    back.load(path);
    EXPECT_FALSE(back.modified);
    EXPECT_EQ(back.name, "My Disk");
    ASSERT_EQ(back.systems.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
        EXPECT_EQ(back.systems[s].name, disk.systems[s].name);
        EXPECT_EQ(back.systems[s].multisoundList, disk.systems[s].multisoundList);
        for (std::size_t p = 0; p < 32; ++p) {
            EXPECT_EQ(back.systems[s].programs[p].name, disk.systems[s].programs[p].name);
            EXPECT_EQ(back.systems[s].programs[p].params, disk.systems[s].programs[p].params);
        }
    }
    ASSERT_EQ(back.multisounds.size(), disk.multisounds.size());
    for (std::size_t m = 0; m < disk.multisounds.size(); ++m) {
        EXPECT_EQ(back.multisounds[m]->params, disk.multisounds[m]->params); // byte 0 included
        EXPECT_EQ(back.multisounds[m]->pcmData, disk.multisounds[m]->pcmData);
    }

    back.save(dir.file("b.dssdsk"));
    EXPECT_EQ(readFile(dir.file("b.dssdsk")), readFile(path));
}

BSONDocument diskDocument(const std::function<void(BSONDocument&)>& fill)
{
    BSONDocument document;
    fill(document);
    return document;
}

BSONDocument programDocument(const std::string& name, const ByteVector& params)
{
    BSONDocument program;
    program.addString("Name", name);
    program.addBinary("Params", params);
    return program;
}

TEST(DiskFile, ReadingRules)
{
    // No "Name": the Disk is called so; Systems end at the first element that is not a document.
    BSONDocument systemsDoc;
    BSONDocument first;
    first.addString("Name", "first");
    systemsDoc.addDocument("first", first);
    systemsDoc.addInt32("stop", 0);
    systemsDoc.addDocument("later", first);
    Disk a;
    a.fromBson(diskDocument([&](BSONDocument& d) {
        d.addString("Type", "Disk");
        d.addDocument("Systems", systemsDoc);
        d.addArray("Multisounds", BSONDocument()); // of the wrong type: the pool stays empty
    }));
    EXPECT_EQ(a.name, "No Name Found");
    ASSERT_EQ(a.systems.size(), 1u);
    EXPECT_EQ(a.systems[0].name, "first");
    EXPECT_EQ(a.systems[0].programs[0].name, "!NO-NAME"); // no "ProgramParams": defaults

    // Program names are 8 characters: short ones padded with spaces, long ones cut; an item
    // missing or mistyped leaves its program default; Params replace whatever their size.
    BSONDocument programs;
    programs.addIndexedDocument(0, programDocument("AB", ByteVector(80, 1)));
    programs.addIndexedDocument(1, programDocument("TOOLONGNAME", ByteVector(3, 2)));
    programs.addInt32("2", 7);
    BSONDocument mistyped;
    mistyped.addInt32("Name", 1);
    mistyped.addString("Params", "x");
    programs.addIndexedDocument(3, mistyped);
    // A list item lacking "Length" is passed over; the ones after it are read.
    BSONDocument list;
    BSONDocument entry;
    entry.addString("Name", "PIANO   ");
    entry.addInt32("Length", 30);
    BSONDocument lacking;
    lacking.addString("Name", "BROKEN  ");
    list.addIndexedDocument(0, lacking);
    list.addIndexedDocument(1, entry);
    BSONDocument system;
    system.addString("Name", "S");
    system.addArray("ProgramParams", programs);
    system.addArray("MultisoundList", list);
    BSONDocument systems2;
    systems2.addDocument("S", system);

    Disk b;
    b.fromBson(diskDocument([&](BSONDocument& d) {
        d.addString("Type", "Disk");
        d.addString("Name", "B");
        d.addDocument("Systems", systems2);
    }));
    ASSERT_EQ(b.systems.size(), 1u);
    const System& s = b.systems[0];
    EXPECT_EQ(s.programs[0].name, "AB      ");
    EXPECT_EQ(s.programs[0].params, ByteVector(80, 1));
    EXPECT_EQ(s.programs[1].name, "TOOLONGN");
    EXPECT_EQ(s.programs[1].params, ByteVector(3, 2));
    EXPECT_EQ(s.programs[2].name, "!NO-NAME");
    EXPECT_EQ(s.programs[3].name, "!NO-NAME");
    EXPECT_EQ(s.programs[3].params, Program().params);
    ASSERT_EQ(s.multisoundList.size(), 1u);
    EXPECT_EQ(s.multisoundList[0], (MultisoundListEntry{"PIANO   ", 30}));

    for (const auto& type : std::vector<std::function<void(BSONDocument&)>>{
             [](BSONDocument&) {},
             [](BSONDocument& d) { d.addString("Type", "disk"); },
             [](BSONDocument& d) { d.addInt32("Type", 1); },
         }) {
        Disk c;
        try {
            c.fromBson(diskDocument(type));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Not a valid Disk type.");
        }
    }
}

TEST(DiskFile, DamagedMultisoundIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(BSONDocument&)> fill;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"no Params", [](BSONDocument& m) { m.addBinary("PCMData", {}); }, "Its parameter block is missing or shorter than 17 bytes."},
        {"Params a string", [](BSONDocument& m) { m.addString("Params", std::string(40, 'x')); m.addBinary("PCMData", {}); },
         "Its parameter block is missing or shorter than 17 bytes."},
        {"16 bytes", [](BSONDocument& m) { m.addBinary("Params", ByteVector(16, 0)); m.addBinary("PCMData", {}); },
         "Its parameter block is missing or shorter than 17 bytes."},
        {"short for its sounds", [](BSONDocument& m) {
             ByteVector block(17 + 36 * 2 - 1, 0);
             block[15] = 0x42; // loop switch and 2 sounds
             m.addBinary("Params", block);
             m.addBinary("PCMData", {});
         }, "Its parameter block is too short for its 2 sounds."},
        {"no PCMData", [](BSONDocument& m) { m.addBinary("Params", ByteVector(17, 0)); }, "Its sample data is missing."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Disk good("X");
        fillSampleDisk(good);
        BSONDocument document = good.toBson();
        auto* pool = dynamic_cast<BSONElementDocument*>(document.elements.back().get());
        ASSERT_NE(pool, nullptr);
        BSONDocument damaged;
        c.fill(damaged);
        pool->value.addDocument("STRINGS1", damaged);

        TempDir dir;
        writeFile(dir.file("x.dssdsk"), encode(document));
        EXPECT_EQ(loadError(dir.file("x.dssdsk")), std::string("The multisound STRINGS1 in the Disk file is damaged. ") + c.reason);
    }
}

TEST(DiskFile, LoadFailuresCarryTheirMessages)
{
    TempDir dir;
    Disk sample("S");
    fillSampleDisk(sample);
    const ByteVector good = saveToBytes(sample);

    ByteVector oversizedBinary = good;
    {
        // Point the first "PCMData" count far past the end of the file.
        const ByteVector key = bytesOf("PCMData");
        auto at = std::search(oversizedBinary.begin(), oversizedBinary.end(), key.begin(), key.end()) + 8;
        at[0] = 0xFF, at[1] = 0xFF, at[2] = 0xFF, at[3] = 0x0F;
    }
    std::mt19937 random(1234);
    ByteVector noise(5000);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    BSONDocument typeless;
    typeless.addString("Name", "x");

    struct Case {
        const char* name;
        ByteVector data;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"empty file", {}, "File size is 0"},
        {"random bytes", noise, "Bad BSON data."},
        {"truncated", ByteVector(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)), "Bad BSON data."},
        {"oversized binary count", oversizedBinary, "Bad BSON data."},
        {"no Type", encode(typeless), "Not a valid Disk type."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("f"), c.data);
        EXPECT_EQ(loadError(dir.file("f")), c.message);
    }
    EXPECT_EQ(loadError(dir.file("absent.dssdsk")), "Unable to open the file.");
    EXPECT_EQ(loadError(dir.path().string()), "Unable to open the file. It is not a regular file.");
}

TEST(DiskFile, FilesOf11979BytesAreToldApartByTheirStart)
{
    TempDir dir;
    Disk base("");
    const std::size_t baseSize = saveToBytes(base).size();
    Disk exact(std::string(11979 - baseSize, 'n'));
    ASSERT_EQ(saveToBytes(exact).size(), 11979u);
    exact.save(dir.file("exact.dssdsk"));
    Disk asDisk;
    asDisk.load(dir.file("exact.dssdsk"));
    EXPECT_EQ(asDisk.name, exact.name);

    struct Start {
        const char* name;
        std::uint32_t size;
        std::uint8_t type;
        const char* key;
        bool floppy;
    };
    for (const Start& start : std::vector<Start>{
             {"Type", 11979, 0x02, "Type", false},
             {"Version", 11979, 0x02, "Version", false},
             {"other key", 11979, 0x02, "Name", true},
             {"longer key", 11979, 0x02, "Types", true},
             {"not a string", 11979, 0x03, "Type", true},
             {"other size field", 11978, 0x02, "Type", true},
         }) {
        SCOPED_TRACE(start.name);
        ByteVector data(11979, 0);
        for (int i = 0; i < 4; ++i)
            data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(start.size >> (8 * i));
        data[4] = start.type;
        std::copy_n(start.key, std::strlen(start.key), data.begin() + 5);
        EXPECT_EQ(isFloppySystemFile(data), start.floppy);
    }
    EXPECT_FALSE(isFloppySystemFile(ByteVector(11980, 0)));

    // Same size, any other start: a floppy system file (here with no slot in use).
    writeFile(dir.file("floppy.DS1"), ByteVector(11979, 0));
    Disk floppy;
    floppy.load(dir.file("floppy.DS1"));
    EXPECT_EQ(floppy.name, "");
    EXPECT_TRUE(floppy.systems.empty());
    EXPECT_FALSE(floppy.modified);
}

} // namespace
