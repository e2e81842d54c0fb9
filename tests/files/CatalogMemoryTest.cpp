// SPDX-License-Identifier: GPL-3.0-or-later
// What a read of names and structure holds, counted on the heap (HeapCounter: this program's own
// operator new and delete keep the live and the peak byte count), and what it reads.
#include "DiskCatalog.h"
#include "FileFixtures.h"
#include "FileIo.h"
#include "HeapCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace fixtures;

namespace {

// The system's file calls, with the bytes read counted.
class CountingFileIo final : public FileIo {
public:
    std::uint64_t bytesRead = 0;

    int createNew(const std::string& path, FileHandle& file) override { return system_.createNew(path, file); }
    int write(FileHandle file, const void* data, std::size_t size, std::size_t& done) override
    {
        return system_.write(file, data, size, done);
    }
    int seek(FileHandle file, std::uint64_t offset) override { return system_.seek(file, offset); }
    void startWriteback(FileHandle file, std::uint64_t from, std::uint64_t length) override
    {
        system_.startWriteback(file, from, length);
    }
    int sync(FileHandle file) override { return system_.sync(file); }
    int replace(FileHandle file, const std::string& from, const std::string& to) override { return system_.replace(file, from, to); }
    int syncFolder(const std::string& folder) override { return system_.syncFolder(folder); }
    int close(FileHandle file) override { return system_.close(file); }
    void discard(FileHandle file, const std::string& path) override { system_.discard(file, path); }
    int openForReading(const std::string& path, FileHandle& file, std::uint64_t& size) override
    {
        return system_.openForReading(path, file, size);
    }
    int readAt(FileHandle file, std::uint64_t offset, void* out, std::size_t count, std::size_t& done) override
    {
        const int error = system_.readAt(file, offset, out, count, done);
        bytesRead += done;
        return error;
    }

private:
    FileIo& system_ = systemFileIo();
};

} // namespace


// A Disk of many multisounds, read for its structure as info reads it: the read holds the pool
// once, and beside it only its window on the file and one System at a time, both while it reads
// and when it reads the Systems again one at a time (DiskCatalog::Systems::counted). A second
// pool, or a second list of it, would make the pool and not the sample blocks set what info takes.
TEST(CatalogMemory, ThePoolIsHeldOnceAndTheSystemsOneAtATime)
{
    TempDir dir;
    const std::string path = dir.file("pool.dssdsk");
    {
        Disk disk;
        fillSampleDisk(disk);
        for (int m = 0; m < 16000; ++m)
            disk.multisounds.push_back(std::make_unique<Multisound>(
                makeMultisound("P" + std::to_string(10000000 + m).substr(1), {10, 20}, static_cast<std::uint8_t>(m))));
        disk.save(path);
    }
    // The window, one System's programs and list (some 6 KiB), the reader's key and such.
    constexpr std::size_t kBesideThePool = 64 * 1024;
    const std::size_t beforeRead = heapcount::restart();
    const DiskCatalog catalog(path, DiskCatalog::Systems::counted);
    const std::size_t pool = heapcount::live() - beforeRead, readPeak = heapcount::peak() - beforeRead;
    ASSERT_GT(pool, 16 * kBesideThePool) << "the pool is too small to show a copy of it";
    EXPECT_LE(readPeak, pool + kBesideThePool);

    const std::size_t before = heapcount::restart();
    std::size_t systems = 0;
    catalog.forEachSystem([&](const System&) { ++systems; });
    const std::size_t peak = heapcount::peak() - before, left = heapcount::live() - before;
    EXPECT_EQ(systems, catalog.systemCount());
    EXPECT_GE(systems, 2u);
    EXPECT_LE(peak, kBesideThePool);
    EXPECT_EQ(left, 0u);
}

// The structure of a Disk of the largest multisounds (0x40000 words, 512 KiB of sample data each)
// lies in a few hundred bytes per multisound: the read of names and structure, and the Systems
// read again, read those and next to none of the sample bytes they pass over.
TEST(CatalogMemory, TheStructureIsReadWithoutTheSampleBytes)
{
    TempDir dir;
    const std::string path = dir.file("large.dssdsk");
    {
        Disk disk;
        fillSampleDisk(disk);
        for (int m = 0; m < 8; ++m)
            disk.multisounds.push_back(std::make_unique<Multisound>(
                makeMultisound("LARGE" + std::to_string(m) + "  ", {0x10000, 0x10000, 0x10000, 0x10000}, static_cast<std::uint8_t>(m))));
        disk.save(path);
    }
    const auto fileSize = std::filesystem::file_size(path);
    CountingFileIo io;
    const ScopedFileIo scoped(io);
    const DiskCatalog catalog(path, DiskCatalog::Systems::counted);
    ASSERT_EQ(catalog.sampleWords(catalog.disk().multisounds.size() - 1), 0x40000u);
    const std::uint64_t read = io.bytesRead;
    std::size_t systems = 0;
    catalog.forEachSystem([&](const System&) { ++systems; });
    EXPECT_EQ(systems, 2u);
    EXPECT_LT(read, fileSize / 16);
    EXPECT_LT(io.bytesRead - read, fileSize / 16);
}
