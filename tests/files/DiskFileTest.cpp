// SPDX-License-Identifier: GPL-3.0-or-later
#include "BSONDocument.h"
#include "BSONElement.h"
#include "Disk.h"
#include "DiskFile.h"
#include "DiskWriter.h"
#include "FileSource.h"
#include "InputFile.h"
#include "FileFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif


using namespace fixtures;

namespace {

// Tests how a Disk is written to and read from files: the exact bytes of the format, round trips,
// the reading rules for absent or mistyped elements, the messages of refused files, and streaming
// through windows of different sizes. A typical test builds a Disk or a BSON document, writes it
// into its own TempDir, perhaps after damaging bytes at a computed offset, then loads it and
// compares fields, re-encoded bytes or the exception text. loadError turns a load into a string so
// that refusals compare as plain text. The out-of-memory test runs in two processes, which hand
// over their input and result through files.
ByteVector bytesOf(const std::string& text)
{
    return ByteVector(text.begin(), text.end());
}

// Returns the message of the std::runtime_error that the load throws, or "(loaded)" when it throws
// none. An unexpected success therefore shows up as a text mismatch; an exception of another type
// passes through and fails the test.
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
    // Set by hand so that the check after save proves that save clears the flag.
    disk.modified = true;
    disk.save(dir.file("d.dssdsk"));
    EXPECT_FALSE(disk.modified);

    // The leading size counts the whole document, itself and the final 0x00 included: 4 + 15
    // (Type) + 17 (Version) + 12 (Name) + 14 (Systems) + 18 (Multisounds) + 1 = 81 = 0x51.
    ByteVector expected = {0x51, 0, 0, 0};
    auto add = [&](std::initializer_list<int> part) { for (int b : part) expected.push_back(static_cast<std::uint8_t>(b)); };
    // A string's length field counts its closing 0x00, so "Disk" is stored with 5.
    add({0x02, 'T', 'y', 'p', 'e', 0, 5, 0, 0, 0, 'D', 'i', 's', 'k', 0});
    add({0x02, 'V', 'e', 'r', 's', 'i', 'o', 'n', 0, 4, 0, 0, 0, '0', '.', '1', 0});
    add({0x02, 'N', 'a', 'm', 'e', 0, 2, 0, 0, 0, 'D', 0});
    // An empty document still takes 5 bytes: its own 4-byte size, then the 0x00 that ends it.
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
    m.setPcmData({0x00, 0x40});
    // 0x33 is 51: 4 for the size, 30 for Params, 16 for PCMData and 1 for the end. A binary's
    // count covers only its data, not the 0x80 subtype byte that stands between the count and the
    // data.
    ByteVector expected = {0x33, 0, 0, 0, 0x05, 'P', 'a', 'r', 'a', 'm', 's', 0, 17, 0, 0, 0, 0x80};
    expected.insert(expected.end(), 17, 0);
    for (int b : std::initializer_list<int>{0x05, 'P', 'C', 'M', 'D', 'a', 't', 'a', 0, 2, 0, 0, 0, 0x80, 0x00, 0x40, 0})
        expected.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(encode(m.toBson()), expected);

    // Exactly 8 characters, so the name needs neither padding nor cutting, and its length field is
    // 9.
    Program program("ABCDEFGH");
    const ByteVector doc = encode(program.toBson());
    const ByteVector head = {0x75, 0, 0, 0, 0x02, 'N', 'a', 'm', 'e', 0, 9, 0, 0, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0,
                             0x05, 'P', 'a', 'r', 'a', 'm', 's', 0, 80, 0, 0, 0, 0x80};
    // 36 bytes of head, 80 of parameters and the final 0x00 make 117, the 0x75 at the start. This
    // must hold before the next checks, which step through doc without testing its end.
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
    // The size worked out from the document tree must match the file that save writes.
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
        EXPECT_EQ(back.multisounds[m]->pcmData(), disk.multisounds[m]->pcmData());
    }

    // Saving the loaded Disk again and comparing whole files also catches differences in parts
    // that the field checks above leave out.
    back.save(dir.file("b.dssdsk"));
    EXPECT_EQ(readFile(dir.file("b.dssdsk")), readFile(path));
}

// Lets a test describe a document inside a single expression: fill receives an empty document,
// adds its elements in the order they are to have, and the result is returned by value.
BSONDocument diskDocument(const std::function<void(BSONDocument&)>& fill)
{
    BSONDocument document;
    fill(document);
    return document;
}

// Builds one item of "ProgramParams". Neither argument is checked or adjusted, so a test can pass
// names and parameter blocks of sizes that a Disk would not write.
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
    // The int32 stands between two proper documents. That "later" is missing from the result shows
    // that reading stops here instead of skipping one element.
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
    // The usable entry was item 1 of the list but lands at index 0: an item passed over leaves no
    // gap behind.
    EXPECT_EQ(s.multisoundList[0], (MultisoundListEntry{"PIANO   ", 30}));

    // Three ways to fail the type check: no "Type" at all, the right word in the wrong case, and
    // an element that is not a string. All give the same message.
    for (const auto& type : std::vector<std::function<void(BSONDocument&)>>{
             [](BSONDocument&) {},
             [](BSONDocument& d) { d.addString("Type", "disk"); },
             [](BSONDocument& d) { d.addInt32("Type", 1); },
         }) {
        Disk c;
        try {
            c.fromBson(diskDocument(type));
            // Reached only when fromBson returns normally. ADD_FAILURE records the failure without
            // leaving the loop, so the remaining types are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Not a valid Disk type.");
        }
    }
}

// Adds one damaged multisound to an otherwise good Disk document, so the error can come from
// nothing else. The message must name the multisound by its key in the pool, since the damaged
// document holds no name of its own.
TEST(DiskFile, DamagedMultisoundIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(BSONDocument&)> fill;
        const char* reason;
    };
    // The string given as Params has 40 characters, more than the 17-byte minimum, so it is
    // refused for its type and not for its length. The 16-byte block is one short of that minimum.
    const std::vector<Case> cases = {
        {"no Params", [](BSONDocument& m) { m.addBinary("PCMData", {}); }, "Its parameter block is missing or shorter than 17 bytes."},
        {"Params a string", [](BSONDocument& m) { m.addString("Params", std::string(40, 'x')); m.addBinary("PCMData", {}); },
         "Its parameter block is missing or shorter than 17 bytes."},
        {"16 bytes", [](BSONDocument& m) { m.addBinary("Params", ByteVector(16, 0)); m.addBinary("PCMData", {}); },
         "Its parameter block is missing or shorter than 17 bytes."},
        {"short for its sounds", [](BSONDocument& m) {
             // Two sounds need 17 + 36 * 2 = 89 bytes; this block has 88, the largest size that
             // must still be refused.
             ByteVector block(17 + 36 * 2 - 1, 0);
             // The count shares its byte with a switch bit: 0x42 is 0x40 plus 2. The expected
             // message says 2 sounds, so the bit must be masked off before the size is worked out.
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
        // Relies on "Multisounds" being the last element of the Disk document. The pointer refers
        // into document, so adding to the pool changes what is encoded below; the cast gives null
        // if the last element is not a document, hence the check.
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
        // The key is 7 letters and a 0x00, so the count starts 8 bytes after the match.
        auto at = std::search(oversizedBinary.begin(), oversizedBinary.end(), key.begin(), key.end()) + 8;
        // Little-endian 0x0FFFFFFF, or 268435455: still positive as a signed 32-bit number, so it
        // is refused for reaching past the data and not for being negative.
        at[0] = 0xFF, at[1] = 0xFF, at[2] = 0xFF, at[3] = 0x0F;
    }
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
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
        // The name has no extension, and the messages are the same ones a .dssdsk file gets: what
        // is read depends on the content.
        writeFile(dir.file("f"), c.data);
        EXPECT_EQ(loadError(dir.file("f")), c.message);
    }
    EXPECT_EQ(loadError(dir.file("absent.dssdsk")), "Unable to open the file. There is no such file.");
    EXPECT_EQ(loadError(dir.path().string()), "Unable to open the file. It is not a regular file.");
#ifndef _WIN32
    // The system's reason for a file that is there but may not be read (root reads every file).
    if (::geteuid() != 0) {
        writeFile(dir.file("locked.dssdsk"), good);
        std::filesystem::permissions(dir.file("locked.dssdsk"), std::filesystem::perms::none);
        EXPECT_EQ(loadError(dir.file("locked.dssdsk")), "Unable to open the file. Permission denied.");
    }
#endif
}

// A floppy system file is 11979 bytes long, and a Disk file can happen to have that size too. The
// test makes such a Disk file, then checks which starts are taken for which kind.
TEST(DiskFile, FilesOf11979BytesAreToldApartByTheirStart)
{
    TempDir dir;
    Disk base("");
    const std::size_t baseSize = saveToBytes(base).size();
    // Each character of the name adds one byte to the file. A Disk with an empty name takes 80
    // bytes, one less than the 81 of the Disk "D", so 11899 characters bring it to 11979.
    Disk exact(std::string(11979 - baseSize, 'n'));
    ASSERT_EQ(saveToBytes(exact).size(), 11979u);
    exact.save(dir.file("exact.dssdsk"));
    Disk asDisk;
    asDisk.load(dir.file("exact.dssdsk"));
    EXPECT_EQ(asDisk.name, exact.name);

    // One start of an 11979-byte file: the size field, the type and key of the first element, and
    // whether the file must then count as a floppy system file.
    struct Start {
        const char* name;
        std::uint32_t size;
        std::uint8_t type;
        const char* key;
        bool floppy;
    };
    // Only a size field of 11979, a string element and the key "Type" or "Version" together mark a
    // Disk file. "Types" shows that the key is compared to its end and not just as a prefix.
    for (const Start& start : std::vector<Start>{
             {"Type", 11979, 0x02, "Type", false},
             {"Version", 11979, 0x02, "Version", false},
             {"other key", 11979, 0x02, "Name", true},
             {"longer key", 11979, 0x02, "Types", true},
             {"not a string", 11979, 0x03, "Type", true},
             {"other size field", 11978, 0x02, "Type", true},
         }) {
        SCOPED_TRACE(start.name);
        // The zero fill also supplies the 0x00 that ends the key copied in below.
        ByteVector data(11979, 0);
        // Little-endian, lowest byte first: 11979 is 0x2ECB, stored as CB 2E 00 00.
        for (int i = 0; i < 4; ++i)
            data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(start.size >> (8 * i));
        data[4] = start.type;
        std::copy_n(start.key, std::strlen(start.key), data.begin() + 5);
        EXPECT_EQ(isFloppySystemFile(data), start.floppy);
    }
    // One byte more, and even a start of zeros no longer makes it a floppy system file: the size
    // must match exactly.
    EXPECT_FALSE(isFloppySystemFile(ByteVector(11980, 0)));

    // Same size, any other start: a floppy system file (here with no slot in use).
    writeFile(dir.file("floppy.DS1"), ByteVector(11979, 0));
    Disk floppy;
    floppy.load(dir.file("floppy.DS1"));
    EXPECT_EQ(floppy.name, "");
    EXPECT_TRUE(floppy.systems.empty());
    EXPECT_FALSE(floppy.modified);
}

// The offset of the first occurrence of text in bytes.
std::size_t offsetOf(const ByteVector& bytes, const std::string& text)
{
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    // When text does not occur this is bytes.size(), one past the last byte, so callers must
    // search for text that is there before they index with the result.
    return static_cast<std::size_t>(at - bytes.begin());
}

// Overwrites four bytes in place, lowest byte first: 30 becomes 1E 00 00 00. The vector does not
// grow, so at + 4 must not exceed its size.
void setInt32(ByteVector& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(DiskFile, ADamagedNameLengthNeverLoadsADifferentDisk)
{
    // The Disk's name "My Disk" with a length field that overshoots onto a 0x00 that an element
    // follows: the end of the Systems document (Multisounds follows), the end of the Multisounds
    // document (the top-level terminator follows), the end of a program's name.
    Disk sample("My Disk");
    fillSampleDisk(sample);
    const ByteVector good = saveToBytes(sample);
    // The explicit count of 5 keeps the 0x00 in the search text. The first match is the Disk's own
    // name, because "Name" is written before "Systems"; its length field follows the key.
    const std::size_t lengthAt = offsetOf(good, std::string("Name\0", 5)) + 5;
    const std::size_t text = lengthAt + 4;
    // Confirms the computed offsets before anything is damaged; the correct length here is 8, the
    // 7 characters and their 0x00.
    ASSERT_EQ(std::string(good.begin() + static_cast<std::ptrdiff_t>(text), good.begin() + static_cast<std::ptrdiff_t>(text + 8)),
              std::string("My Disk\0", 8));
    // The type byte is part of the search, so this is the start of the element, and the byte
    // before it is the 0x00 that ends "Systems".
    const std::size_t multisoundsAt = offsetOf(good, std::string("\x03Multisounds", 12));
    const std::size_t programNameEnd = offsetOf(good, "GRAND   ") + 9;
    for (const std::size_t declaredEnd : {multisoundsAt, good.size() - 1, programNameEnd}) {
        SCOPED_TRACE(declaredEnd);
        // A declared length that ends on a 0x00 passes a plain check for the closing byte. Without
        // this the damage would be easy to notice and the case would prove nothing.
        ASSERT_EQ(good[declaredEnd - 1], 0);
        ByteVector damaged = good;
        // The length runs from the first character up to and including the 0x00 before
        // declaredEnd.
        setInt32(damaged, lengthAt, static_cast<std::uint32_t>(declaredEnd - text));
        TempDir dir;
        writeFile(dir.file("d.dssdsk"), damaged);
        Disk back;
        back.load(dir.file("d.dssdsk"));
        // Trusting the length would swallow the elements up to declaredEnd and yield a Disk with
        // other content. The load must instead recover the name that ends at the first 0x00, with
        // everything after it.
        EXPECT_EQ(back.name, "My Disk");
        EXPECT_EQ(back.systemNames(), sample.systemNames());
        EXPECT_EQ(back.multisounds.size(), sample.multisounds.size());
    }

    // Names that hold 0x00 bytes are taken whole, as their length fields say, also when what
    // follows the first 0x00 looks like an element (an int32 "x" here) that would let the
    // document read to its end from there.
    Disk zeros(std::string("A\0\0B", 4));
    fillSampleDisk(zeros);
    // Read from after the first 0x00, the bytes are type 0x10, key "x", then the value "abc" plus
    // the string's own closing 0x00. Those four bytes complete the int32, so such a misreading
    // would meet the next real element exactly and go unnoticed. With 8 characters the name is
    // neither padded nor cut.
    const std::string lookalike("A\0\x10x\0abc", 8);
    zeros.systems[0].programs[3].name = lookalike;
    zeros.systems[1].multisoundList[1].name = std::string("\0\0\0\0\0\0\0\0", 8);
    TempDir dir;
    zeros.save(dir.file("z.dssdsk"));
    Disk back;
    back.load(dir.file("z.dssdsk"));
    EXPECT_EQ(back.name, std::string("A\0\0B", 4));
    EXPECT_EQ(back.systemNames(), zeros.systemNames());
    EXPECT_EQ(back.systems[0].programs[3].name, lookalike);
    EXPECT_EQ(back.systems[1].multisoundList, zeros.systems[1].multisoundList);
    EXPECT_EQ(saveToBytes(back), saveToBytes(zeros));
}

// A Disk document whose "Systems" holds count empty System documents.
ByteVector diskWithEmptySystems(std::size_t count)
{
    BSONDocument systems;
    // Every System gets the same key "s"; repeated keys stay separate elements, so count is also
    // the number of Systems read. Each costs 8 bytes: type, "s", 0x00 and a 5-byte empty document.
    for (std::size_t i = 0; i < count; ++i)
        systems.addDocument("s", BSONDocument());
    BSONDocument disk;
    disk.addString("Type", "Disk");
    disk.addDocument("Systems", std::move(systems));
    return encode(disk);
}

TEST(DiskFile, WhatNoDiskCanHoldIsRefusedWithAClearMessage)
{
    TempDir dir;
    // Empty System documents cost a few bytes each in the file but a System each in memory.
    writeFile(dir.file("many.dssdsk"), diskWithEmptySystems(16385));
    EXPECT_EQ(loadError(dir.file("many.dssdsk")), "The Disk file holds more than 16384 Systems, more than a Disk can hold.");
    writeFile(dir.file("enough.dssdsk"), diskWithEmptySystems(16384));
    // Exactly at the limit the file still loads; the one above is refused for a single System
    // more.
    Disk enough;
    enough.load(dir.file("enough.dssdsk"));
    EXPECT_EQ(enough.systems.size(), 16384u);

    // A multisound list far longer than the 16 multisounds a DSS-1 holds.
    BSONDocument list;
    BSONDocument entry;
    entry.addString("Name", "PIANO   ");
    entry.addInt32("Length", 30);
    // The entries themselves are valid, so only their number can be the cause of the refusal.
    for (int i = 0; i < 100000; ++i)
        list.addIndexedDocument(i, entry);
    BSONDocument system;
    system.addString("Name", "Long");
    system.addArray("MultisoundList", std::move(list));
    BSONDocument systems;
    systems.addDocument("Long", std::move(system));
    BSONDocument disk;
    disk.addString("Type", "Disk");
    disk.addDocument("Systems", std::move(systems));
    writeFile(dir.file("list.dssdsk"), encode(disk));
    EXPECT_EQ(loadError(dir.file("list.dssdsk")),
              "The multisound list of the System Long in the Disk file holds 100000 entries, more than the 255 a System can hold.");

    // The type is checked first, and damage anywhere is damage.
    ByteVector typeless = diskWithEmptySystems(16385);
    // The first "Disk" in the file is the value of "Type", which becomes "disk". The file also has
    // one System too many, so the message shows which check comes first.
    typeless[offsetOf(typeless, "Disk")] = 'd';
    writeFile(dir.file("typeless.dssdsk"), typeless);
    EXPECT_EQ(loadError(dir.file("typeless.dssdsk")), "Not a valid Disk type.");
    ByteVector cut = diskWithEmptySystems(16385);
    // Cuts off the closing bytes, so the sizes declared in the file reach past its end. This must
    // be reported rather than the excess System that the file also holds.
    cut.resize(cut.size() - 3);
    writeFile(dir.file("cut.dssdsk"), cut);
    EXPECT_EQ(loadError(dir.file("cut.dssdsk")), "Bad BSON data.");
}

// A child process with a capped address space: POSIX's fork and setrlimit.
#ifndef _WIN32
TEST(DiskFile, RunningOutOfMemoryIsALoadError)
{
    // In a fresh process (this test program started again for this test alone, so that no memory
    // freed by other tests is there to take) whose address space is capped just above what it
    // uses: the sample data of a 64 MiB Disk file does not fit.
    if (const char* report = std::getenv("TABREL_TEST_OUT_OF_MEMORY")) {
        // From here to the return is the child's half, entered only when the variable is set; its
        // value is the path of the report file. The first number in statm is the size of the
        // process in pages.
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        rlimit limit{};
        // Current use plus 32 MiB: enough for ordinary work, but half of what the 64 MiB of sample
        // data needs.
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (32u << 20);
        ::setrlimit(RLIMIT_AS, &limit);
        std::string message = "(loaded)";
        try {
            Disk disk;
            // The parent saved its Disk as "out.dssdsk" and passes the path of "out", so adding
            // the extension gives the file to load.
            disk.load(std::string(report) + ".dssdsk");
        } catch (const std::exception& e) {
            message = e.what();
        }
        // The child only reports the message; the parent compares it. "(loaded)" arrives here if
        // the load unexpectedly succeeds.
        std::ofstream(report) << message;
        // Without this return the child would go on into the parent's half and start yet another
        // process.
        return;
    }
    TempDir dir;
    {
        // Lives in its own block, so the large Disk is released before the child is started.
        Disk big("Big");
        SystemImage image;
        image.name = "S";
        auto multisound = std::make_unique<Multisound>(makeMultisound("HUGE    ", {1000}, 1));
        // Replaces the generated samples with 64 MiB of data; 0x11 is below 0x80, so each byte is
        // one that MIDI can carry.
        multisound->mutablePcmData().assign(64u << 20, 0x11);
        image.multisounds.push_back(std::move(multisound));
        image.multisoundList.push_back({"HUGE    ", 1000});
        big.addSystem(image);
        big.save(dir.file("out.dssdsk"));
    }
    // The parent's process number is written out because "/proc/self" would mean whichever process
    // resolves it, here the shell or its child. The variable is set for this one command, and the
    // filter keeps the child to this test.
    const std::string command = "TABREL_TEST_OUT_OF_MEMORY='" + dir.file("out") + "' /proc/" + std::to_string(::getpid())
                                + "/exe --gtest_filter=DiskFile.RunningOutOfMemoryIsALoadError >'" + dir.file("log") + "' 2>&1";
    // Zero means that the child's test run ended normally; whether the load failed as it should is
    // decided by the report read next.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const ByteVector message = readFile(dir.file("out"));
    EXPECT_EQ(std::string(message.begin(), message.end()), "There is not enough memory to load the file.");
}

#endif

TEST(DiskFile, OnlyRegularFilesAreReadAndNoneStallsTheLoad)
{
#ifdef _WIN32
    // A folder and a device (the NUL device, which opens in every folder).
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder.dssdsk");
    EXPECT_EQ(loadError(dir.file("folder.dssdsk")), "Unable to open the file. It is not a regular file.");
    EXPECT_EQ(loadError("NUL"), "Unable to open the file. It is not a regular file.");
#else
    // Opening a FIFO for reading would wait for a writer; the load must refuse it at once.
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo.dssdsk").c_str(), 0600), 0);
    ::alarm(20); // a load that blocks fails the test instead of hanging it
    EXPECT_EQ(loadError(dir.file("fifo.dssdsk")), "Unable to open the file. It is not a regular file.");
    // A device opens without trouble and reads as empty, so the message shows that the kind of
    // file is checked before its size.
    EXPECT_EQ(loadError("/dev/null"), "Unable to open the file. It is not a regular file.");
    ::alarm(0);

    // A socket cannot even be opened; it is refused as what it is all the same.
    const std::string socketPath = dir.file("socket.dssdsk");
    // The descriptor stays open during the load, so the path belongs to a live socket.
    const int sock = bindUnixSocket(socketPath);
    ASSERT_GE(sock, 0);
    EXPECT_EQ(loadError(socketPath), "Unable to open the file. It is not a regular file.");
    ::close(sock);
#endif
}

TEST(DiskFile, TheLoadReportFlagsBytesMidiCannotCarry)
{
    TempDir dir;
    Disk disk("D");
    fillSampleDisk(disk);
    // MIDI data bytes go up to 0x7F; 0xC1 has the top bit set. The offset 7 must appear in the
    // report as it is, counted from 0.
    disk.multisounds[1]->mutablePcmData()[7] = 0xC1;
    disk.multisounds[0]->params[0] = 0x90; // the multisound number: Send numbers the copies it sends
    disk.save(dir.file("d.dssdsk"));
    Disk back;
    const LoadReport report = back.load(dir.file("d.dssdsk"));
    EXPECT_FALSE(report.floppy);
    EXPECT_EQ(report.filesRead, std::vector<std::string>{dir.file("d.dssdsk")});
    // The list must hold exactly this line: the 0x90 in the first parameter byte of the other
    // multisound gets none.
    EXPECT_EQ(report.lines(), std::vector<std::string>{dir.file("d.dssdsk")
                                                       + ": The multisound STRINGS1 holds the byte 0xC1 at byte 7 of its sample data, which"
                                                         " MIDI cannot carry; kept: the data as it is; Send refuses it"});
    EXPECT_EQ(back.multisounds[1]->pcmData(), disk.multisounds[1]->pcmData()); // kept as it is
}

// A Disk that exercises every part of the writer: names holding 0x00 (keys end there), empty
// and long names, parameter blocks of odd sizes, empty and large sample data.
void fillVariedDisk(Disk& disk)
{
    fillSampleDisk(disk);
    disk.name = std::string("N\0ame", 5);
    SystemImage odd;
    odd.name = std::string("Sys\0tem", 7);
    odd.programs[0].params.clear();
    odd.programs[1].params.assign(200, 0x7F);
    odd.programs[2].name = std::string("\0\0\0\0\0\0\0\0", 8);
    odd.multisounds.push_back(std::make_unique<Multisound>(makeMultisound(std::string("ZE\0O    ", 8), {}, 3)));
    // A negative length must survive as well; it matches no sample data, since this multisound has
    // no sounds.
    odd.multisoundList.push_back({std::string("ZE\0O    ", 8), -5});
    auto big = std::make_unique<Multisound>(makeMultisound("BIG     ", {1 << 20, 300000}, 4));
    odd.multisounds.push_back(std::move(big));
    // The sum of the two sounds: 1048576 + 300000 = 1348576.
    odd.multisoundList.push_back({"BIG     ", (1 << 20) + 300000});
    disk.addSystem(odd);
    SystemImage unnamed;
    disk.addSystem(unnamed);
    SystemImage longName;
    longName.name = std::string(300, 'L');
    disk.addSystem(longName);
    // Goes straight into the pool instead of through addSystem, so no System brings it along. It
    // has no sample data and the shortest parameter block a load accepts, 17 bytes.
    auto bare = std::make_unique<Multisound>();
    bare->params.assign(17, 0);
    disk.multisounds.push_back(std::move(bare));
}

TEST(DiskFile, TheFileIsWrittenStraightFromTheDiskAsTheDocumentTreeEncodesIt)
{
    Disk disk;
    fillVariedDisk(disk);
    // The expected bytes come from encoding the document tree, a different path from the one save
    // takes, so an error in either shows as a difference.
    const ByteVector tree = saveToBytes(disk);
    TempDir dir;
    disk.save(dir.file("v.dssdsk"));
    const ByteVector written = readFile(dir.file("v.dssdsk"));
    ASSERT_EQ(written.size(), tree.size());
    EXPECT_TRUE(written == tree);
    // The size computed from the Disk alone must agree with what was really written.
    EXPECT_EQ(diskFileSize(disk), tree.size());
}

TEST(DiskFile, AFileStreamedThroughAnyWindowLoadsAsItsBytesDo)
{
    Disk disk;
    fillVariedDisk(disk);
    TempDir dir;
    disk.save(dir.file("v.dssdsk"));
    const ByteVector bytes = readFile(dir.file("v.dssdsk"));
    const InputFile file(dir.file("v.dssdsk"));
    // Each pair is a window size and a direct read size. With a window of 1 byte no length field
    // fits in one window; 7 and 64 make the borders fall at varying places within elements. The
    // last pair holds the sizes that FileSource itself defines.
    for (const auto& [window, direct] : std::vector<std::pair<std::size_t, std::size_t>>{
             {1, 1}, {1, 1u << 30}, {7, 16}, {64, 1}, {4096, 100}, {FileSource::kWindowSize, FileSource::kDirectReadSize}}) {
        SCOPED_TRACE(std::to_string(window) + " " + std::to_string(direct));
        FileSource source(file, window, direct);
        Disk streamed;
        LoadReport report;
        readDiskFile(streamed, source, report);
        // Encoding the loaded Disk again compares all that the file stores in one step.
        EXPECT_TRUE(saveToBytes(streamed) == bytes);
    }
    // Disk::load streams the file; the result is the same.
    Disk loaded;
    loaded.load(dir.file("v.dssdsk"));
    EXPECT_TRUE(saveToBytes(loaded) == bytes);
}

} // namespace
