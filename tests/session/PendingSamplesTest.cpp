// SPDX-License-Identifier: GPL-3.0-or-later
// A Disk opened for its structure, its sample data read from the open file when something needs
// it: once for every copy, byte for byte what a full load reads, before every save, and never
// when the file no longer holds what was read.
#include "DiskSession.h"
#include "FaultyFileIo.h"
#include "FileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>

using namespace fixtures;

namespace {

// Three Systems over five multisounds of 48,000 words (some 470 KiB of sample data); each System
// shares two of its three with the one before.
void fillBigDisk(Disk& disk)
{
    for (int s = 0; s < 3; ++s) {
        SystemImage image;
        image.name = "System " + std::to_string(s);
        for (int m = 0; m < 3; ++m) {
            const int k = (s + m) % 6;
            const std::string name = "MULTI " + std::to_string(k) + " ";
            image.multisounds.push_back(std::make_unique<Multisound>(makeMultisound(name, {16000, 32000}, static_cast<std::uint8_t>(k + 1))));
            image.multisoundList.push_back({name, 48000});
        }
        disk.addSystem(image);
    }
    disk.modified = false;
}

std::uint64_t sampleBytes(const SystemImage& image)
{
    std::uint64_t bytes = 0;
    for (const auto& multisound : image.multisounds)
        bytes += multisound->pcmSize();
    return bytes;
}

// What one reading of these multisounds' sample data takes from the file: the element's head
// before the bytes is read again with them.
std::uint64_t oneReading(const SystemImage& image)
{
    return sampleBytes(image) + 14 * image.multisounds.size();
}

// The big Disk saved and opened, every file call counted.
struct Opened {
    FaultyFileIo counting;
    ScopedFileIo use{counting};
    TempDir dir;
    std::string path = dir.file("big.dssdsk");
    Disk full{"Big"};
    DiskSession session;

    Opened()
    {
        fillBigDisk(full);
        full.save(path);
        session.open(path);
    }
};

} // namespace

TEST(PendingSamples, OpenReadsTheStructureAndNoSampleDataNorDoTheMainWindowsFigures)
{
    if (!DiskSession::kSamplesLeftInFile)
        GTEST_SKIP() << "Open reads the samples at once here";
    TempDir dir;
    const std::string path = dir.file("big.dssdsk");
    Disk full("Big");
    fillBigDisk(full);
    full.save(path);
    std::uint64_t samples = 0;
    for (const auto& multisound : full.multisounds)
        samples += multisound->pcmSize();

    FaultyFileIo counting;
    DiskSession session;
    {
        ScopedFileIo use(counting);
        session.open(path);
        // The list, the memory figures, and a System removed and put back (as an undo does).
        Disk& disk = session.disk();
        for (unsigned row = 0; row < disk.systems.size(); ++row)
            EXPECT_EQ(disk.systemImageAt(row).totalWords(), 3u * 48000);
        const SystemImage removed = disk.systemImageAt(0);
        disk.removeSystemAt(0);
        disk.addSystem(removed);
    }
    // The structure, and the little of each multisound's data that the window reading the
    // structure takes past the multisound's head.
    EXPECT_LT(counting.bytesRead(), std::filesystem::file_size(path) - samples + samples / 8);
    ASSERT_EQ(session.disk().multisounds.size(), full.multisounds.size());
    for (const auto& multisound : session.disk().multisounds) {
        EXPECT_TRUE(multisound->samplesPending()) << multisound->name();
        ASSERT_NE(full.findMultisound(multisound->name()), nullptr);
        EXPECT_EQ(multisound->pcmSize(), full.findMultisound(multisound->name())->pcmSize());
    }
}

TEST(PendingSamples, ASystemsSamplesAreReadOnceForItsExportsAndCopiesAndAreThoseOfAFullLoad)
{
    if (!DiskSession::kSamplesLeftInFile)
        GTEST_SKIP() << "Open reads the samples at once here";
    Opened opened;
    const SystemImage image = opened.session.disk().systemImageAt(1);
    const SystemImage copy = image;
    const std::uint64_t atOpen = opened.counting.bytesRead(opened.path);
    const auto readSinceOpen = [&] { return opened.counting.bytesRead(opened.path) - atOpen; };
    EXPECT_GT(opened.session.exportRow(1, ExportFormat::wave, opened.dir.file("one.zip")).entries, 0u);
    EXPECT_EQ(readSinceOpen(), oneReading(image)) << "that System's sample data, and no other";
    EXPECT_GT(opened.session.exportRow(1, ExportFormat::soundFont, opened.dir.file("two.zip")).entries, 0u);
    for (const auto& multisound : copy.multisounds)
        EXPECT_TRUE(multisound->pcmData() == opened.full.findMultisound(multisound->name())->pcmData()) << multisound->name();
    EXPECT_EQ(readSinceOpen(), oneReading(image)) << "read once";
    EXPECT_TRUE(opened.session.disk().multisounds[0]->samplesPending()) << "the first System's multisound stays in the file";
}

TEST(PendingSamples, CopiesOnTwoThreadsReadTheSamplesOnceAndAlike)
{
    if (!DiskSession::kSamplesLeftInFile)
        GTEST_SKIP() << "Open reads the samples at once here";
    Opened opened;
    const SystemImage a = opened.session.disk().systemImageAt(2);
    const SystemImage b = a;
    const auto samplesOf = [](const SystemImage& image) {
        ByteVector all;
        for (const auto& multisound : image.multisounds)
            for (int i = 0; i < multisound->soundCount(); ++i) {
                const Sound sound = multisound->extractSound(static_cast<std::uint8_t>(i));
                all.insert(all.end(), sound.pcmData.begin(), sound.pcmData.end());
            }
        return all;
    };
    const std::uint64_t atOpen = opened.counting.bytesRead(opened.path);
    auto first = std::async(std::launch::async, [&] { return samplesOf(a); });
    auto second = std::async(std::launch::async, [&] { return samplesOf(b); });
    const ByteVector fromA = first.get();
    const ByteVector fromB = second.get();
    EXPECT_TRUE(fromA == samplesOf(opened.full.systemImageAt(2)));
    EXPECT_TRUE(fromB == fromA);
    EXPECT_EQ(opened.counting.bytesRead(opened.path) - atOpen, oneReading(a));
}

// The save reads what is pending, closes the file and writes over it (which Windows, replacing
// no file held open, would refuse otherwise).
TEST(PendingSamples, ASaveOverTheOpenedFileAfterEditsUndoAndRedoWritesWhatAFullLoadsSaveWrites)
{
    Opened opened;
    // Returns what the undo history would keep of a System removed last: the only copy of
    // "MULTI 4 ", which no other System plays.
    const auto edit = [](Disk& disk) {
        disk.renameSystem(0, "Renamed");
        disk.multisounds[2]->mutablePcmData()[5] ^= 0x01;
        SystemImage removed = disk.systemImageAt(1);
        disk.removeSystemAt(1);
        disk.addSystem(removed); // undo
        disk.removeSystemAt(2);  // redo
        disk.addSystem(removed); // undo again
        removed.name = "A copy";
        disk.addSystem(removed);
        SystemImage gone = disk.systemImage("System 2");
        disk.removeSystem("System 2");
        return gone;
    };
    const SystemImage undoCopy = edit(opened.session.disk());
    const SystemImage fullUndoCopy = edit(opened.full);
    ASSERT_EQ(opened.session.disk().findMultisound("MULTI 4 "), nullptr);
    opened.full.save(opened.dir.file("full.dssdsk"));

    opened.session.save();
    EXPECT_TRUE(readFile(opened.path) == readFile(opened.dir.file("full.dssdsk")));
    ASSERT_EQ(undoCopy.multisounds.size(), fullUndoCopy.multisounds.size());
    for (std::size_t i = 0; i < undoCopy.multisounds.size(); ++i) {
        EXPECT_FALSE(undoCopy.multisounds[i]->samplesPending()) << "read before the file was written over, in the undo history too";
        EXPECT_TRUE(undoCopy.multisounds[i]->pcmData() == fullUndoCopy.multisounds[i]->pcmData()) << i;
    }
    // And again, the Disk now wholly in memory.
    opened.session.disk().renameSystem(1, "Again");
    opened.full.renameSystem(1, "Again");
    opened.full.save(opened.dir.file("full.dssdsk"));
    opened.session.save();
    EXPECT_TRUE(readFile(opened.path) == readFile(opened.dir.file("full.dssdsk")));
}

#ifndef _WIN32
namespace {

std::string failure(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(done)";
}

} // namespace

// Where any program may rewrite a file that another holds open, as POSIX systems let it.
TEST(PendingSamples, AFileChangedInPlaceBeforeTheSamplesAreReadIsRefusedAndNothingIsWritten)
{
    // The same Disk under a longer name: every element a few bytes further on.
    Disk moved("Big, and renamed");
    fillBigDisk(moved);
    const ByteVector movedBytes = saveToBytes(moved);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"rewritten with another layout",
         [&](const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(movedBytes.data()), static_cast<std::streamsize>(movedBytes.size()));
         },
         "The file changed since it was read. Open it again."},
        {"cut short", [](const std::string& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 4); },
         "Unable to read the sample data from the file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened;
        const SystemImage held = opened.session.disk().systemImageAt(2);
        c.change(opened.path);
        const ByteVector changed = readFile(opened.path);
        const auto names = filesIn(opened.dir.path());

        EXPECT_EQ(failure([&] { opened.session.exportRow(2, ExportFormat::wave, opened.dir.file("out.zip")); }).rfind(c.message, 0), 0u);
        EXPECT_EQ(failure([&] { opened.session.save(DiskSession::IfChanged::replace); }).rfind(c.message, 0), 0u);
        EXPECT_TRUE(readFile(opened.path) == changed);
        EXPECT_EQ(filesIn(opened.dir.path()), names) << "no archive and no temporary file left";
        for (const auto& multisound : held.multisounds)
            EXPECT_TRUE(multisound->samplesPending()) << "still pending, never filled with what is there now";
    }
}
#endif
