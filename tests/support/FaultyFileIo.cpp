// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultyFileIo.h"

#include <algorithm>

// Returns a copy made under the lock, so a test can walk it while other threads still add calls.
std::vector<FaultyFileIo::Call> FaultyFileIo::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

// Discards are left out, so after a run without a planned failure this is the highest failCall
// that can still hit a call of the same sequence.
std::size_t FaultyFileIo::countable() const
{
    std::lock_guard lock(mutex_);
    return countable_;
}

bool FaultyFileIo::failed() const
{
    std::lock_guard lock(mutex_);
    return failed_;
}

// Has a meaning only once failed() is true; fails() sets both under one lock.
FaultyFileIo::Call FaultyFileIo::failedCall() const
{
    std::lock_guard lock(mutex_);
    return failedCall_;
}

// Logs the call, then decides whether it is the one to fail. It takes the lock itself and lets go
// of it before returning, so the system's own call runs unlocked.
bool FaultyFileIo::fails(Call call)
{
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    // A discard is logged but takes no number, so it neither fails nor shifts the numbers of the
    // calls after it.
    if (call == Call::discard)
        return false;
    // Counting starts at 1 and just the equal number fails: with failCall 3, calls 1 and 2 go
    // through, 3 fails and 4 goes through again.
    if (++countable_ != plan_.failCall)
        return false;
    failed_ = true;
    failedCall_ = call;
    return true;
}

int FaultyFileIo::createNew(const std::string& path, FileHandle& file)
{
    // A planned failure never reaches the system: no file is made and the handle is left
    // untouched.
    return fails(Call::createNew) ? plan_.error : systemFileIo().createNew(path, file);
}

int FaultyFileIo::write(FileHandle file, const void* data, std::size_t size, std::size_t& done)
{
    if (fails(Call::write))
        return plan_.error;
    // Half the size, but at least one byte so that a caller's loop gets on: 5 bytes are offered as
    // 2, 1, 1 and 1. The caller must go by done, not by size.
    return systemFileIo().write(file, data, plan_.shortWrites ? std::max<std::size_t>(size / 2, 1) : size, done);
}

int FaultyFileIo::seek(FileHandle file, std::uint64_t offset)
{
    return fails(Call::seek) ? plan_.error : systemFileIo().seek(file, offset);
}

// Has no result to fail with, so it is passed on without being logged or counted.
void FaultyFileIo::startWriteback(FileHandle file, std::uint64_t from, std::uint64_t length)
{
    systemFileIo().startWriteback(file, from, length);
}

int FaultyFileIo::sync(FileHandle file)
{
    return fails(Call::sync) ? plan_.error : systemFileIo().sync(file);
}

int FaultyFileIo::replace(FileHandle file, const std::string& from, const std::string& to)
{
    return fails(Call::replace) ? plan_.error : systemFileIo().replace(file, from, to);
}

int FaultyFileIo::syncFolder(const std::string& folder)
{
    return fails(Call::syncFolder) ? plan_.error : systemFileIo().syncFolder(folder);
}

int FaultyFileIo::close(FileHandle file)
{
    // A failed close has closed the file all the same, as the systems' own do.
    const int result = systemFileIo().close(file);
    {
        const std::lock_guard lock(mutex_);
        opened_.erase(file); // the handle's number may come again for another file
    }
    return fails(Call::close) ? plan_.error : result;
}

void FaultyFileIo::discard(FileHandle file, const std::string& path)
{
    // Called for the log alone; the result is false for a discard.
    fails(Call::discard);
    systemFileIo().discard(file, path);
}

int FaultyFileIo::openForReading(const std::string& path, FileHandle& file, std::uint64_t& size)
{
    if (fails(Call::openForReading))
        return plan_.error;
    const int error = systemFileIo().openForReading(path, file, size);
    const std::lock_guard lock(mutex_);
    // Only a successful open ties the handle to its path, for readAt to credit its bytes to.
    if (error == 0)
        opened_[file] = path;
    return error;
}

int FaultyFileIo::readAt(FileHandle file, std::uint64_t offset, void* out, std::size_t count, std::size_t& done)
{
    if (fails(Call::readAt))
        return plan_.error;
    const int error = systemFileIo().readAt(file, offset, out, count, done);
    const std::lock_guard lock(mutex_);
    if (error == 0) {
        // Counts what arrived, not what was asked for, so a read cut short by the file's end adds
        // just its part.
        bytesRead_ += done;
        if (const auto at = opened_.find(file); at != opened_.end())
            readFrom_[at->second] += done;
    }
    return error;
}

std::uint64_t FaultyFileIo::bytesRead() const
{
    const std::lock_guard lock(mutex_);
    return bytesRead_;
}

// The path must be spelled as it was given to openForReading. The sum runs over all handles opened
// on it and outlasts their closing.
std::uint64_t FaultyFileIo::bytesRead(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto at = readFrom_.find(path);
    return at == readFrom_.end() ? 0 : at->second;
}

const char* FaultyFileIo::name(Call call)
{
    switch (call) {
    case Call::createNew: return "createNew";
    case Call::write: return "write";
    case Call::seek: return "seek";
    case Call::sync: return "sync";
    case Call::replace: return "replace";
    case Call::syncFolder: return "syncFolder";
    case Call::close: return "close";
    case Call::discard: return "discard";
    case Call::openForReading: return "openForReading";
    case Call::readAt: return "readAt";
    }
    return "?";
}
