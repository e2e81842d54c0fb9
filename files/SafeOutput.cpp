// SPDX-License-Identifier: GPL-3.0-or-later
// The safe-output service: one policy, on every system, over the file calls of FileIo.h and the
// few checks each system makes its own way (SafeOutputSystem.h).
#include "SafeOutput.h"

#include "SafeOutputSystem.h"
#include "ShownText.h"
#include "TemporaryNames.h"

#include <cstring>
#include <new>
#include <random>

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kDirectWriteSize = 64 * 1024;
// Every this many bytes written, the device is asked to start on them, so that the flush at the
// end waits only for the last ones.
constexpr std::uint64_t kWritebackStep = 8u << 20;
constexpr int kNameAttempts = 100;

// Writes all of it, however short each write falls; the system's error code, or 0.
int writeAll(FileHandle file, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        std::size_t done = 0;
        if (const int error = fileIo().write(file, data, size, done); error != 0)
            return error;
        if (done == 0)
            return fileerror::noProgress;
        data += done;
        size -= done;
    }
    return 0;
}

} // namespace

SafeOutputFile::SafeOutputFile(const std::string& path, std::string failureText)
    : shownPath_(path), failureText_(std::move(failureText))
{
    ignoreFileSizeLimitSignal();
    if (path.empty())
        failErrno(fileerror::noSuchPath);

    const safeoutput::TargetCheck check = safeoutput::checkTarget(path);
    if (check.error != 0)
        failErrno(check.error);
    if (!check.refusal.empty())
        fail(check.refusal);
    target_ = check.target;
    directory_ = check.directory;
    safeoutput::sweepLeftovers(check.directory, check.name);

    std::random_device random;
    int error = fileerror::alreadyExists;
    for (int attempt = 0; attempt < kNameAttempts && fd_ == kNoFile; ++attempt) {
        const std::uint64_t draw = (static_cast<std::uint64_t>(random()) << 32) ^ random();
        const std::string candidate = check.directory + safeoutput::temporaryName(check.name, draw);
        FileHandle file = kNoFile;
        error = fileIo().createNew(candidate, file);
        if (error != 0) {
            if (fileerror::isAlreadyExists(error))
                continue;
            failErrno(error);
        }
        if (!safeoutput::holdTemporary(file, candidate)) {
            fileIo().close(file); // swept between its creation and the hold: start again
            continue;
        }
        fd_ = file;
        temporary_ = candidate;
    }
    if (fd_ == kNoFile)
        failErrno(error);
    safeoutput::keepFromReplaced(fd_, check.replaced);
}

SafeOutputFile::~SafeOutputFile()
{
    if (fd_ != kNoFile)
        fileIo().discard(fd_, temporary_);
}

void SafeOutputFile::fail(const std::string& reason) const
{
    throw SafeOutputError(failureText_ + " " + shownName(shownPath_) + ": " + reason, reason);
}

void SafeOutputFile::failErrno(int error) const
{
    fail(fileErrorText(error));
}

void SafeOutputFile::startWriteback() noexcept
{
    const std::uint64_t written = position_ - buffered_;
    if (written >= writebackFrom_ + kWritebackStep) {
        fileIo().startWriteback(fd_, writebackFrom_, written - writebackFrom_);
        writebackFrom_ = written;
    }
}

bool SafeOutputFile::flushBuffer() noexcept
{
    if (buffered_ == 0)
        return true;
    error_ = writeAll(fd_, buffer_.get(), buffered_);
    buffered_ = 0;
    if (error_ != 0)
        return false;
    startWriteback();
    return true;
}

bool SafeOutputFile::tryWrite(const void* data, std::size_t size) noexcept
{
    if (error_ != 0 || fd_ == kNoFile)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size >= kDirectWriteSize) {
        // Large pieces (sample data) go straight to the file, behind what is gathered.
        if (!flushBuffer())
            return false;
        if ((error_ = writeAll(fd_, bytes, size)) != 0)
            return false;
        position_ += size;
        startWriteback();
        return true;
    }
    if (!buffer_) {
        buffer_.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
        if (!buffer_) {
            error_ = fileerror::outOfMemory;
            return false;
        }
    }
    if (buffered_ + size > kBufferSize && !flushBuffer())
        return false;
    std::memcpy(buffer_.get() + buffered_, bytes, size);
    buffered_ += size;
    position_ += size;
    return true;
}

bool SafeOutputFile::trySeek(std::uint64_t offset) noexcept
{
    if (error_ != 0 || fd_ == kNoFile || !flushBuffer())
        return false;
    if ((error_ = fileIo().seek(fd_, offset)) != 0)
        return false;
    position_ = offset;
    return true;
}

void SafeOutputFile::write(const void* data, std::size_t size)
{
    if (!tryWrite(data, size))
        failErrno(error_);
}

void SafeOutputFile::seek(std::uint64_t offset)
{
    if (!trySeek(offset))
        failErrno(error_);
}

void SafeOutputFile::commit()
{
    if (committed_)
        return;
    if (error_ != 0 || !flushBuffer())
        failErrno(error_);
    // Durable before it is visible: a crash after the rename must find the new bytes, not a file
    // the rename made empty.
    if (const int error = fileIo().sync(fd_); error != 0)
        failErrno(error);
    // The file is renamed while this writer still holds it, so no sweep can take it on the way.
    if (const int error = fileIo().replace(fd_, temporary_, target_); error != 0)
        failErrno(error);
    committed_ = true;
    fileIo().close(fd_);
    fd_ = kNoFile;
    // Make the rename itself durable; the new file is complete either way, so a failure here
    // is not reported.
    fileIo().syncFolder(directory_);
}

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    SafeOutputFile file(path);
    file.write(bytes);
    file.commit();
}

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    writeFileAtomically(path, std::span<const std::uint8_t>(bytes));
}
