// SPDX-License-Identifier: GPL-3.0-or-later
// Every file call of a save, a convert, an export and the emulator's memory save failed in turn,
// as a full disk or a failing device would fail it: each time the old file stays whole, nothing
// is left beside it, and the message is the program's own with the system's reason; or, for the
// calls whose failure cannot harm the new file (closing, making the rename durable), the new
// file is whole. Short writes change nothing. And the file reaches the device before it is
// renamed over the old one.
#include "Disk.h"
#include "DiskSession.h"
#include "Dss1Emulator.h"
#include "EmulatorMemoryFile.h"
#include "EmulatorTestSupport.h"
#include "ExportArchive.h"
#include "ExportLog.h"
#include "FaultyFileIo.h"
#include "FileFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#endif

using namespace fixtures;

namespace {

using Call = FaultyFileIo::Call;

#ifdef _WIN32
const int kDiskFull = ERROR_DISK_FULL;
const int kDeviceError = ERROR_CRC;
#else
const int kDiskFull = ENOSPC;
const int kDeviceError = EIO;
#endif

// The reason as a sentence, as the load errors give it.
std::string sentence(std::string reason)
{
    if (!reason.empty() && reason.back() != '.')
        reason += '.';
    return reason;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One operation that replaces the file `target` in a folder of its own.
struct Operation {
    const char* name;
    std::string targetName;
    // Puts the old file (and what the operation reads) in place, without faults.
    std::function<void(const TempDir&)> prepare;
    // Runs it; the message of its failure, or nothing when it succeeded.
    std::function<std::optional<std::string>(const TempDir&)> run;
    // The program's own beginnings of a failure's message, for this target.
    std::function<std::vector<std::string>(const TempDir&)> messageStarts;
};

std::optional<std::string> failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

Bytes programWrite(std::uint8_t number, const std::string& name)
{
    return concat(dss1Message(0, 0x40, concat(Bytes(80, number), Bytes(name.begin(), name.end()))), dss1Message(0, 0x11, {number}));
}

const ByteVector kOldBytes = {9, 9, 9, 9};

std::vector<Operation> operations()
{
    const auto writeFailure = [](const std::string& text, const std::string& file) {
        return [=](const TempDir& dir) { return std::vector<std::string>{text + " " + dir.file(file) + ": "}; };
    };
    const auto sampleDisk = [] {
        auto disk = std::make_unique<Disk>("Sample");
        fillSampleDisk(*disk);
        return disk;
    };
    return {
        {"save", "out.dssdsk", [](const TempDir& dir) { writeFile(dir.file("out.dssdsk"), kOldBytes); },
         [=](const TempDir& dir) {
             return failureOf([&] {
                 sampleDisk()->save(dir.file("out.dssdsk"));
             });
         },
         writeFailure("Unable to write the file", "out.dssdsk")},
        {"convert", "out.dssdsk",
         [=](const TempDir& dir) {
             sampleDisk()->save(dir.file("in.dssdsk"));
             writeFile(dir.file("out.dssdsk"), kOldBytes);
         },
         [](const TempDir& dir) {
             return failureOf([&] {
                 DiskSession session;
                 session.open(dir.file("in.dssdsk"));
                 session.saveCopyAs(dir.file("out.dssdsk"));
             });
         },
         [](const TempDir& dir) {
             return std::vector<std::string>{"Unable to write the file " + dir.file("out.dssdsk") + ": ",
                                             std::string(kLoadFailedMessage) + "\nUnable to open the file. ",
                                             "Unable to read the sample data from the file " + dir.file("in.dssdsk") + ". ",
                                             std::string(kLoadFailedMessage) + "\nUnable to read the sample data from the file "
                                                 + dir.file("in.dssdsk") + ". "};
         }},
        {"export", "out.zip", [](const TempDir& dir) { writeFile(dir.file("out.zip"), kOldBytes); },
         [=](const TempDir& dir) {
             return failureOf([&] {
                 exportWaveArchive(sampleDisk()->systemImageAt(0), dir.file("out.zip"));
             });
         },
         writeFailure("Could not write the ZIP file", "out.zip")},
        {"emulator's memory", "memory.dssdsk",
         [](const TempDir& dir) {
             EmulatorMemoryFile memory(std::make_shared<Dss1Emulator>(), dir.file("memory.dssdsk"));
             memory.acquire();
             ASSERT_EQ(memory.release(), std::nullopt);
         },
         [](const TempDir& dir) -> std::optional<std::string> {
             auto emulator = std::make_shared<Dss1Emulator>();
             EmulatorMemoryFile memory(emulator, dir.file("memory.dssdsk"));
             if (const auto failure = failureOf([&] { memory.acquire(); }))
                 return failure;
             emulator->receive(programWrite(3, "CHANGED "));
             return memory.release();
         },
         [](const TempDir& dir) {
             return std::vector<std::string>{
                 "The emulator's memory could not be written. Unable to write the file " + dir.file("memory.dssdsk") + ": ",
                 "The emulator's memory file " + dir.file("memory.dssdsk") + " cannot be used; "};
         }},
    };
}

// Failing these harms nothing: the new file is complete before them.
bool mayPass(Call call)
{
    return call == Call::close || call == Call::syncFolder;
}

TEST(FileFaults, EveryFailedFileCallKeepsTheOldFileAndSaysWhyInTheProgramsWords)
{
    setDiagnosticLogEnabled(false); // the export's log would repeat every failure on the console
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        // A run without faults: how many calls it makes, and the file it writes.
        std::size_t total = 0;
        ByteVector newBytes;
        std::vector<std::string> names;
        {
            TempDir dir;
            op.prepare(dir);
            FaultyFileIo counting;
            {
                ScopedFileIo use(counting);
                ASSERT_EQ(op.run(dir), std::nullopt);
            }
            total = counting.countable();
            newBytes = readFile(dir.file(op.targetName));
            names = filesIn(dir.path());
        }
        ASSERT_GT(total, 3u);

        for (const int error : {kDiskFull, kDeviceError}) {
            const std::string reason = fileErrorText(error);
            for (std::size_t n = 1; n <= total; ++n) {
                TempDir dir;
                op.prepare(dir);
                const ByteVector old = readFile(dir.file(op.targetName));
                FaultyFileIo faulty({n, error, false});
                std::optional<std::string> failure;
                {
                    ScopedFileIo use(faulty);
                    failure = op.run(dir);
                }
                ASSERT_TRUE(faulty.failed()) << "call " << n;
                SCOPED_TRACE(std::string("call ") + std::to_string(n) + " (" + FaultyFileIo::name(faulty.failedCall()) + ") fails with "
                             + reason);
                if (failure) {
                    const auto starts = op.messageStarts(dir);
                    EXPECT_TRUE(std::any_of(starts.begin(), starts.end(), [&](const std::string& s) { return failure->rfind(s, 0) == 0; }))
                        << *failure;
                    EXPECT_TRUE(endsWith(*failure, reason) || endsWith(*failure, sentence(reason))) << *failure;
                    EXPECT_EQ(readFile(dir.file(op.targetName)), old);
                } else {
                    EXPECT_TRUE(mayPass(faulty.failedCall())) << "the failure was not reported";
                    // The export's archive holds the time of its writing; its size does not change.
                    if (op.targetName == "out.zip") {
                        EXPECT_EQ(readFile(dir.file(op.targetName)).size(), newBytes.size());
                    } else {
                        EXPECT_EQ(readFile(dir.file(op.targetName)), newBytes);
                    }
                }
                EXPECT_EQ(filesIn(dir.path()), names);
            }
        }

        // Writes that fall short are finished by the writer: the same file.
        TempDir dir;
        op.prepare(dir);
        FaultyFileIo shortWrites({0, 0, true});
        {
            ScopedFileIo use(shortWrites);
            EXPECT_EQ(op.run(dir), std::nullopt);
        }
        if (op.targetName != "out.zip") {
            EXPECT_EQ(readFile(dir.file(op.targetName)), newBytes);
        }
        EXPECT_EQ(filesIn(dir.path()), names);
    }
}

TEST(FileFaults, TheNewFileReachesTheDeviceBeforeItTakesTheOldOnesPlace)
{
    TempDir dir;
    writeFile(dir.file("d.dssdsk"), kOldBytes);
    Disk disk("Sample");
    fillSampleDisk(disk);
    FaultyFileIo logging;
    {
        ScopedFileIo use(logging);
        disk.save(dir.file("d.dssdsk"));
    }
    const std::vector<Call> calls = logging.calls();
    const auto first = [&](Call call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    const auto last = [&](Call call) { return calls.rend() - std::find(calls.rbegin(), calls.rend(), call) - 1; };
    std::string order;
    for (const Call call : calls)
        order += std::string(FaultyFileIo::name(call)) + " ";
    SCOPED_TRACE(order);
    ASSERT_LT(first(Call::sync), static_cast<std::ptrdiff_t>(calls.size())) << "the file is never flushed to the device";
    EXPECT_GT(first(Call::sync), last(Call::write));
    EXPECT_LT(last(Call::sync), first(Call::replace));
#ifndef _WIN32
    // The rename itself made durable, after it (Windows writes it through on the handle).
    ASSERT_LT(first(Call::syncFolder), static_cast<std::ptrdiff_t>(calls.size())) << "the rename is never made durable";
    EXPECT_GT(first(Call::syncFolder), first(Call::replace));
#endif
    EXPECT_EQ(readFile(dir.file("d.dssdsk")), saveToBytes(disk));
}

} // namespace
