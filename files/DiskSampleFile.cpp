// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskSampleFile.h"

#include "ShownText.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

const char* const kChanged = "The file changed since it was read. Open it again.";

// One multisound's sample data in a Disk file: it keeps the file open until it is read.
class FileSamples final : public SampleSource {
public:
    FileSamples(std::shared_ptr<const DiskSampleFile> file, diskRules::SampleExtent extent)
        : file_(std::move(file)), extent_(extent)
    {
    }
    std::size_t size() const override { return static_cast<std::size_t>(extent_.size); }
    ByteVector read() const override { return file_->read(extent_); }

private:
    std::shared_ptr<const DiskSampleFile> file_;
    diskRules::SampleExtent extent_;
};

} // namespace

DiskSampleFile::DiskSampleFile(std::unique_ptr<InputFile> file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

std::shared_ptr<PendingSamples> DiskSampleFile::pending(const diskRules::SampleExtent& extent)
{
    auto samples = std::make_shared<PendingSamples>(std::make_shared<FileSamples>(shared_from_this(), extent));
    const std::lock_guard lock(pendingMutex_);
    pending_.push_back(samples);
    return samples;
}

ByteVector DiskSampleFile::read(const diskRules::SampleExtent& extent) const
{
    const std::lock_guard lock(fileMutex_);
    if (file_ == nullptr)
        throw std::runtime_error(kChanged);
    // The element before the bytes must still be the binary "PCMData" of the count the structure
    // read, or the file is no longer the one that was read.
    constexpr char kKey[] = "PCMData";
    std::array<std::uint8_t, 1 + sizeof kKey + 4 + 1> head{};
    if (extent.offset < head.size())
        throw std::runtime_error(kChanged);
    ByteVector bytes(static_cast<std::size_t>(extent.size));
    try {
        file_->readAt(extent.offset - head.size(), head.data(), head.size());
        const std::uint32_t count = head[9] | head[10] << 8 | head[11] << 16 | static_cast<std::uint32_t>(head[12]) << 24;
        if (head[0] != BSONElementBinary::kType || std::memcmp(head.data() + 1, kKey, sizeof kKey) != 0 || count != extent.size)
            throw std::runtime_error(kChanged);
        file_->readAt(extent.offset, bytes.data(), bytes.size());
    } catch (const FileReadError& e) {
        // Long after the Open, maybe in a save: the message says which file and what.
        throw std::runtime_error("Unable to read the sample data from the file " + shownName(path_) + ". " + e.reasonSentence());
    }
    return bytes;
}

void DiskSampleFile::readPendingAndClose()
{
    const std::lock_guard lock(pendingMutex_);
    // Read in the file's order; those no copy holds any more are let go of.
    std::erase_if(pending_, [](const std::weak_ptr<PendingSamples>& samples) { return samples.expired(); });
    for (const auto& weak : pending_)
        if (const auto samples = weak.lock())
            (void)samples->bytes();
    pending_.clear();
    const std::lock_guard fileLock(fileMutex_);
    file_.reset();
}
