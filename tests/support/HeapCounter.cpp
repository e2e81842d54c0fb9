// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeapCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// Both start from constant initialisation, so allocations made by static constructors before main
// already find them ready.
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* counted(void* p)
{
    if (p == nullptr)
        throw std::bad_alloc();
    // The usable size may exceed the request, but release can read the same figure from the
    // pointer alone, so additions and subtractions match.
    const std::size_t size = malloc_usable_size(p);
    const std::size_t live = liveBytes.fetch_add(size) + size;
    std::size_t peak = peakBytes.load();
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has recorded one at least as high. With live 500 and peak 400 it stores 500; if another
    // thread got 600 in first, it stops.
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void release(void* p) noexcept
{
    if (p == nullptr)
        return;
    // The size has to be read before the block is freed.
    liveBytes.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

void* alignedBlock(std::size_t size, std::align_val_t alignment)
{
    const auto a = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at
    // alignment 64 become 128, and 0 bytes become 64.
    return std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a);
}

void* orNull(std::size_t size) noexcept
{
    // Going through the throwing form keeps these blocks counted too; its exception becomes the
    // null that nothrow callers expect.
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

std::size_t heapcount::live()
{
    return liveBytes.load();
}

std::size_t heapcount::peak()
{
    return peakBytes.load();
}

std::size_t heapcount::restart()
{
    const std::size_t now = liveBytes.load();
    peakBytes.store(now);
    return now;
}

// malloc(0) may return null, which counted would take for exhausted memory, so at least one byte
// is requested.
void* operator new(std::size_t size) { return counted(std::malloc(std::max<std::size_t>(size, 1))); }
void* operator new[](std::size_t size) { return counted(std::malloc(std::max<std::size_t>(size, 1))); }
void* operator new(std::size_t size, std::align_val_t a) { return counted(alignedBlock(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return counted(alignedBlock(size, a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return orNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return orNull(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
