// SPDX-License-Identifier: GPL-3.0-or-later
// What a read of names and structure holds, counted on the heap: this program replaces the global
// operator new and delete with ones that keep the live and the peak byte count.
#include "DiskCatalog.h"
#include "FileFixtures.h"
#include "FileSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

using namespace fixtures;

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* counted(void* p)
{
    if (p == nullptr)
        throw std::bad_alloc();
    const std::size_t size = malloc_usable_size(p);
    const std::size_t live = liveBytes.fetch_add(size) + size;
    std::size_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void release(void* p) noexcept
{
    if (p == nullptr)
        return;
    liveBytes.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

void* alignedBlock(std::size_t size, std::align_val_t alignment)
{
    const auto a = static_cast<std::size_t>(alignment);
    return std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a);
}

} // namespace

void* operator new(std::size_t size) { return counted(std::malloc(std::max<std::size_t>(size, 1))); }
void* operator new[](std::size_t size) { return counted(std::malloc(std::max<std::size_t>(size, 1))); }
void* operator new(std::size_t size, std::align_val_t a) { return counted(alignedBlock(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return counted(alignedBlock(size, a)); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

// info reads the Systems of a big Disk again one at a time (DiskCatalog::Systems::counted). That
// second reading holds one System and the file's window beside the pool kept by the first, never
// a second pool: with thousands of multisounds the pool, not the sample blocks, would then set
// what info takes.
TEST(CatalogMemory, TheSystemsReadAgainBuildNoSecondPool)
{
    TempDir dir;
    const std::string path = dir.file("pool.dssdsk");
    {
        Disk disk;
        fillSampleDisk(disk);
        for (int m = 0; m < 4000; ++m)
            disk.multisounds.push_back(std::make_unique<Multisound>(
                makeMultisound("P" + std::to_string(10000000 + m).substr(1), {10, 20}, static_cast<std::uint8_t>(m))));
        disk.save(path);
    }
    const std::size_t beforeRead = liveBytes.load();
    const DiskCatalog catalog(path, DiskCatalog::Systems::counted);
    const std::size_t pool = liveBytes.load() - beforeRead;
    // One System's programs and list, the reader's key and such: far less than this.
    constexpr std::size_t kBeyondTheWindow = 64 * 1024;
    ASSERT_GT(pool, 2 * (FileSource::kWindowSize + kBeyondTheWindow)) << "the pool is too small to show a second one";

    const std::size_t before = liveBytes.load();
    peakBytes.store(before);
    std::size_t systems = 0;
    catalog.forEachSystem([&](const System&) { ++systems; });
    const std::size_t peak = peakBytes.load() - before, left = liveBytes.load() - before;
    EXPECT_EQ(systems, catalog.systemCount());
    EXPECT_GE(systems, 2u);
    EXPECT_LE(peak, FileSource::kWindowSize + kBeyondTheWindow);
    EXPECT_EQ(left, 0u);
}
