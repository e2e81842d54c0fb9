// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskCatalog.h"

#include "BSONDocumentReader.h"
#include "DiskFile.h"
#include "FileSource.h"
#include "LoadReportChecks.h"

#include <new>
#include <stdexcept>

namespace {

// The window the structure is read through. A read that passes over the sample data moves the
// window to each multisound's few hundred bytes of structure, and what else it holds is sample
// data never looked at: a small window costs less memory and fewer bytes read than a load's.
constexpr std::size_t kStructureWindow = 8 * 1024;

} // namespace

DiskCatalog::DiskCatalog(const std::string& path, Systems systems)
{
    try {
        auto file = std::make_unique<InputFile>(path);
        // A floppy system file, and a Disk file of that size or an empty file, go the load's way:
        // they are small (a floppy's ".DMS" files hold at most 512 KiB each).
        if (file->size() == kFloppySystemFileSize || file->size() == 0) {
            file.reset();
            report_ = disk_.load(path);
            systemCount_ = disk_.systems.size();
            return;
        }
        FileSource source(*file, kStructureWindow);
        BSONDocumentReader reader(source, 0);
        diskRules::DiskContent content;
        diskRules::RuleFailure failure;
        content.skipSamples = true;
        LoadReport samples;
        content.afterMultisound = [&](const Multisound& multisound) { flagMultisoundBytesMidiCannotCarry(multisound, path, samples); };
        if (systems == Systems::counted)
            content.onSystem = [&](System&& system) { flagProgramBytesMidiCannotCarry(system, path, report_); };
        diskRules::readDisk(reader, content, failure);
        extents_ = std::move(content.sampleExtents);
        systemCount_ = content.systemsRead;
        diskRules::fill(disk_, std::move(content), failure);
        if (systems == Systems::kept)
            for (const System& system : disk_.systems)
                flagProgramBytesMidiCannotCarry(system, path, report_);
        for (auto& problem : samples.problems)
            report_.problems.push_back(std::move(problem));
        report_.filesRead.push_back(path);
        disk_.modified = false;
        file_ = std::make_shared<DiskSampleFile>(std::move(file), path);
        for (std::size_t i = 0; i < disk_.multisounds.size(); ++i)
            disk_.multisounds[i]->setPendingSamples(file_->pending(extents_.at(i)));
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("There is not enough memory to load the file.");
    }
}

DiskCatalog::~DiskCatalog() = default;

void DiskCatalog::forEachSystem(const std::function<void(const System&)>& f) const
{
    if (file_ == nullptr || disk_.systems.size() == systemCount_) {
        for (const System& system : disk_.systems)
            f(system);
        return;
    }
    // The Systems again, from the file held open; it was checked whole by the first reading,
    // and the pool read then is the one kept (a second one would double what a catalog holds).
    FileSource source(file_->input(), kStructureWindow);
    BSONDocumentReader reader(source, 0);
    diskRules::DiskContent content;
    diskRules::RuleFailure failure;
    content.skipPool = true;
    content.onSystem = [&](System&& system) { f(system); };
    diskRules::readDisk(reader, content, failure);
    if (content.systemsRead != systemCount_ || failure.failed())
        throw std::runtime_error("The file changed since it was read. Open it again.");
}

std::size_t DiskCatalog::sampleWords(std::size_t i) const
{
    if (file_ == nullptr)
        return disk_.multisounds.at(i)->pcmSize() / 2;
    return static_cast<std::size_t>(extents_.at(i).size / 2);
}

Multisound DiskCatalog::withSamples(std::size_t i) const
{
    Multisound multisound = *disk_.multisounds.at(i);
    if (file_ != nullptr)
        multisound.setPcmData(file_->read(extents_.at(i)));
    return multisound;
}
