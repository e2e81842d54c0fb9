// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIo.h"

#include <atomic>

namespace {
// Read by every file operation, on whichever thread (the emulator's memory is written on one of
// its own); changed only by tests, between operations.
std::atomic<FileIo*> current{nullptr};
} // namespace

FileIo& fileIo()
{
    FileIo* io = current.load(std::memory_order_acquire);
    return io != nullptr ? *io : systemFileIo();
}

ScopedFileIo::ScopedFileIo(FileIo& io) : previous_(current.exchange(&io, std::memory_order_acq_rel)) {}

ScopedFileIo::~ScopedFileIo()
{
    current.store(previous_, std::memory_order_release);
}
