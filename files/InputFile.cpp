// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputFile.h"

#include <algorithm>

namespace {

// The load error "Unable to open the file." and, after it, why: the user can tell a file that
// has gone from one that may not be read, and do something about it.
std::string messageFor(FileReadError::Kind kind, const std::string& reason)
{
    std::string message = "Unable to open the file.";
    if (kind == FileReadError::Kind::notRegular)
        return message + " It is not a regular file.";
    if (kind == FileReadError::Kind::missing)
        return message + " There is no such file.";
    if (reason.empty())
        return message;
    std::string sentence = reason;
    if (sentence[0] >= 'a' && sentence[0] <= 'z')
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    if (sentence.back() != '.')
        sentence += '.';
    return message + " " + sentence;
}

} // namespace

FileReadError::FileReadError(Kind k, std::string r) : std::runtime_error(messageFor(k, r)), kind(k), reason(std::move(r)) {}

std::string FileReadError::reasonSentence() const
{
    const std::string message = what();
    const std::size_t end = message.find(". ");
    return end == std::string::npos ? std::string() : message.substr(end + 2);
}

InputFile::InputFile(const std::string& path)
{
    const int error = fileIo().openForReading(path, file_, size_);
    if (error == FileIo::kNotRegularFile)
        throw FileReadError(FileReadError::Kind::notRegular, "it is not a regular file");
    if (error != 0)
        throw FileReadError(fileerror::isMissing(error) ? FileReadError::Kind::missing : FileReadError::Kind::unreadable,
                            fileErrorText(error));
}

InputFile::~InputFile()
{
    if (file_ != kNoFile)
        fileIo().close(file_);
}

std::size_t InputFile::readSomeAt(std::uint64_t offset, void* out, std::size_t count) const
{
    auto* to = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < count) {
        // At most 1 GiB a call: Windows reads at most 4 GiB - 1 at a time.
        std::size_t got = 0;
        const std::size_t chunk = std::min<std::size_t>(count - done, std::size_t{1} << 30);
        if (const int error = fileIo().readAt(file_, offset + done, to + done, chunk, got); error != 0)
            throw FileReadError(FileReadError::Kind::unreadable, fileErrorText(error));
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void InputFile::readAt(std::uint64_t offset, void* out, std::size_t count) const
{
    if (readSomeAt(offset, out, count) != count)
        throw FileReadError(FileReadError::Kind::unreadable, "the file became shorter while it was read");
}

FileBytes readFileBytes(const std::string& path)
{
    const InputFile file(path);
    FileBytes bytes;
    bytes.size = static_cast<std::size_t>(file.size());
    // Every byte is overwritten by the read, so the memory is not cleared first.
    bytes.data = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size);
    file.readAt(0, bytes.data.get(), bytes.size);
    return bytes;
}

std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    const FileBytes file = readFileBytes(path);
    return std::vector<std::uint8_t>(file.data.get(), file.data.get() + file.size);
}
