// SPDX-License-Identifier: GPL-3.0-or-later
// The load of names and structure without sample data, the files a collection command reads and
// the search of names.
#include "BSONElement.h"
#include "CollectionFiles.h"
#include "DiskCatalog.h"
#include "FileFixtures.h"
#include "NameSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>

using namespace fixtures;

namespace {

std::string failure(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(loaded)";
}

// A Disk whose second multisound's records claim more words than its sample data holds.
ByteVector diskWithShortSamples()
{
    Disk disk("Short");
    fillSampleDisk(disk);
    disk.multisounds.back()->mutablePcmData().resize(6); // 3 of its 5 words
    return saveToBytes(disk);
}

// The same Disk, read whole and read for its structure: names, blocks and lists alike; every
// record as the exports see it; and the samples, read later from the open file, the same bytes.
void expectSameDisk(const std::string& path)
{
    Disk full;
    const LoadReport report = full.load(path);
    const DiskCatalog catalog(path);
    const Disk& names = catalog.disk();
    EXPECT_EQ(names.name, full.name);
    EXPECT_EQ(catalog.report().problems, report.problems);
    EXPECT_EQ(catalog.floppy(), report.floppy);
    ASSERT_EQ(names.systems.size(), full.systems.size());
    for (std::size_t s = 0; s < full.systems.size(); ++s) {
        EXPECT_EQ(names.systems[s].name, full.systems[s].name);
        EXPECT_EQ(names.systems[s].multisoundList, full.systems[s].multisoundList);
        for (std::size_t p = 0; p < System::kProgramCount; ++p) {
            EXPECT_EQ(names.systems[s].programs[p].name, full.systems[s].programs[p].name);
            EXPECT_EQ(names.systems[s].programs[p].params, full.systems[s].programs[p].params);
        }
    }
    ASSERT_EQ(names.multisounds.size(), full.multisounds.size());
    for (std::size_t m = 0; m < full.multisounds.size(); ++m) {
        const Multisound& whole = *full.multisounds[m];
        EXPECT_EQ(names.multisounds[m]->params, whole.params);
        EXPECT_EQ(catalog.sampleWords(m), whole.pcmData().size() / 2);
        for (int i = 0; i < whole.soundCount(); ++i) {
            const Sound sound = whole.extractSound(static_cast<std::uint8_t>(i));
            EXPECT_EQ(names.multisounds[m]->soundRecord(static_cast<std::uint8_t>(i), catalog.sampleWords(m)), sound.record);
            EXPECT_EQ(names.multisounds[m]->soundName(sound.record[MultisoundLayout::kRootKey]), sound.name);
        }
        const Multisound read = catalog.withSamples(m);
        EXPECT_EQ(read.params, whole.params);
        EXPECT_EQ(read.pcmData(), whole.pcmData());
    }

    // Counted, not kept: the same Systems, read again one at a time, and the same report.
    const DiskCatalog counted(path, DiskCatalog::Systems::counted);
    EXPECT_EQ(counted.systemCount(), full.systems.size());
    EXPECT_EQ(counted.report().problems, report.problems);
    if (!counted.floppy()) {
        EXPECT_TRUE(counted.disk().systems.empty());
    }
    std::size_t s = 0;
    counted.forEachSystem([&](const System& system) {
        ASSERT_LT(s, full.systems.size());
        EXPECT_EQ(system.name, full.systems[s].name);
        EXPECT_EQ(system.multisoundList, full.systems[s].multisoundList);
        EXPECT_EQ(system.programs[0].params, full.systems[s].programs[0].params);
        ++s;
    });
    EXPECT_EQ(s, full.systems.size());
}

} // namespace

TEST(DiskCatalog, GivesTheNamesAndFiguresOfTheFullLoad)
{
    TempDir dir;
    Disk sample("Sample");
    fillSampleDisk(sample);
    sample.save(dir.file("sample.dssdsk"));
    writeFile(dir.file("short.dssdsk"), diskWithShortSamples());
    writeFile(dir.file("SYSTEM.DS1"), sampleFloppy().bytes());
    writeFile(dir.file("PNO!1.DMS"), dmsFile({60, 40}));
    writeFile(dir.file("BASS.DMS"), dmsFile({30}));
    for (const char* name : {"sample.dssdsk", "short.dssdsk", "SYSTEM.DS1"}) {
        SCOPED_TRACE(name);
        expectSameDisk(dir.file(name));
    }
}

TEST(DiskCatalog, RefusesWhatTheFullLoadRefusesWithItsMessage)
{
    Disk sample("S");
    fillSampleDisk(sample);
    const ByteVector good = saveToBytes(sample);
    // The byte at offset from the first occurrence of key changed to value.
    const auto at = [&](ByteVector bytes, const std::string& key, std::ptrdiff_t offset, std::uint8_t value) {
        std::search(bytes.begin(), bytes.end(), key.begin(), key.end())[offset] = value;
        return bytes;
    };
    std::mt19937 random(99);
    ByteVector noise(5000);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    const auto damagedPool = [&](const std::function<void(BSONDocument&)>& fill) {
        BSONDocument document = sample.toBson();
        auto* pool = dynamic_cast<BSONElementDocument*>(document.elements.back().get());
        BSONDocument damaged;
        fill(damaged);
        pool->value.addDocument("BROKEN  ", damaged);
        return encode(document);
    };
    BSONDocument typeless;
    typeless.addString("Name", "x");

    struct Case {
        const char* name;
        ByteVector data;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"random bytes", noise},
        {"truncated in the sample data", ByteVector(good.begin(), good.end() - 40)},
        {"truncated in the structure", ByteVector(good.begin(), good.begin() + 200)},
        // The count of the first sample data, far past the end: the data is not read, but its
        // bound is checked all the same.
        {"sample count past the end", at(good, "PCMData", 8 + 3, 0x7F)},
        {"unsupported type", at(good, "Version", -1, 0x01)},
        {"no Type", encode(typeless)},
        {"no sample data", damagedPool([](BSONDocument& m) { m.addBinary("Params", ByteVector(17, 0)); })},
        {"short block", damagedPool([](BSONDocument& m) { m.addBinary("Params", ByteVector(16, 0)); m.addBinary("PCMData", {}); })},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.file("f.dssdsk"), c.data);
        const std::string full = failure([&] { Disk disk; disk.load(dir.file("f.dssdsk")); });
        EXPECT_NE(full, "(loaded)");
        EXPECT_EQ(failure([&] { DiskCatalog catalog(dir.file("f.dssdsk")); }), full);
    }
    EXPECT_EQ(failure([&] { DiskCatalog catalog(dir.file("absent.dssdsk")); }), "Unable to open the file. There is no such file.");
}

TEST(DiskCatalog, SamplesAreReadFromTheFileThatWasReadAndAChangeIsRefused)
{
    TempDir dir;
    Disk sample("S");
    fillSampleDisk(sample);
    sample.save(dir.file("d.dssdsk"));
    const DiskCatalog catalog(dir.file("d.dssdsk"));
    // Replaced by a rename, as every save does: the catalog still reads the file it read. (Windows
    // replaces no file that is held open: there the save is refused and the file stays as it was.)
    Disk other("S");
    fillSampleDisk(other);
    other.multisounds[0]->mutablePcmData().assign(other.multisounds[0]->pcmData().size(), 0x11);
#ifdef _WIN32
    EXPECT_THROW(other.save(dir.file("d.dssdsk")), std::runtime_error);
#else
    other.save(dir.file("d.dssdsk"));
#endif
    EXPECT_EQ(catalog.withSamples(0).pcmData(), sample.multisounds[0]->pcmData());

#ifndef _WIN32
    // Rewritten in place, shorter: the bytes before the data no longer say what was read.
    const DiskCatalog second(dir.file("d.dssdsk"));
    std::filesystem::resize_file(dir.file("d.dssdsk"), 100);
    EXPECT_NE(failure([&] { (void)second.withSamples(1); }), "(loaded)");
#endif
}

TEST(CollectionFiles, FoldersAreSearchedInNameOrderForDiskAndFloppyFiles)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "b" / "inner");
    std::filesystem::create_directories(dir.path() / "a");
    for (const char* name : {"b/inner/x.DSSDSK", "b/SYS.ds1", "b/PIANO.DMS", "a/2.dssdsk", "a/1.dssdsk", "a/notes.txt", "top.DS1"})
        writeFile(dir.file(name), {1});
    writeFile(dir.file("named.bin"), {1});
#ifndef _WIN32
    std::filesystem::create_directory_symlink(dir.path() / "a", dir.path() / "b" / "loop");
#endif
    const CollectionFiles found = collectionFiles({dir.path().string(), dir.file("named.bin")});
    // Compared as paths: on Windows a folder's entries come with its own separator.
    const std::vector<std::filesystem::path> expected = {dir.file("a/1.dssdsk"), dir.file("a/2.dssdsk"), dir.file("b/SYS.ds1"),
                                                         dir.file("b/inner/x.DSSDSK"), dir.file("top.DS1"), dir.file("named.bin")};
    EXPECT_EQ(std::vector<std::filesystem::path>(found.files.begin(), found.files.end()), expected);
    EXPECT_TRUE(found.problems.empty());
}

TEST(NameSearch, FindsSystemsProgramsAndMultisoundsLetterCaseAside)
{
    Disk disk("D");
    fillSampleDisk(disk);
    disk.systems[1].programs[6].name = "ensemble"; // a second program of the name: given once
    disk.multisounds.push_back(std::make_unique<Multisound>(makeMultisound("LOOSEPNO", {4}, 9)));
    using K = NameMatch::Kind;
    EXPECT_EQ(findNames(disk, "pIaN"), (std::vector<NameMatch>{{K::system, "Pianos", "Pianos"},
                                                                {K::multisound, "Pianos", "PIANO   "},
                                                                {K::multisound, "Strings", "PIANO   "}}));
    EXPECT_EQ(findNames(disk, "SEMB"), (std::vector<NameMatch>{{K::program, "Strings", "ENSEMBLE"},
                                                                {K::program, "Strings", "ensemble"}}));
    EXPECT_EQ(findNames(disk, "pno"), (std::vector<NameMatch>{{K::multisound, std::nullopt, "LOOSEPNO"}}));
    EXPECT_TRUE(findNames(disk, "nothing").empty());
    EXPECT_TRUE(containsFolded("\xC4ON", "\xC4o"));
    EXPECT_FALSE(containsFolded("\xC4ON", "\xE4o")); // no folding beyond ASCII
}
