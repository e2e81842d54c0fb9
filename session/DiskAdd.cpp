// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskAdd.h"

#include "CollectionFiles.h"

#include "DiskSession.h"
#include "SafeOutput.h"
#include "ShownText.h"
#include "Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The same multisound but for its name: what a rename made of it.
bool sameDataApartFromName(const Multisound& a, const Multisound& b)
{
    if (a.params.size() != b.params.size() || a.params.size() < 9 || a.pcmSize() != b.pcmSize()
        || a.pcmData() != b.pcmData())
        return false;
    return std::equal(a.params.begin() + 9, a.params.end(), b.params.begin() + 9);
}

void setName(Multisound& multisound, const std::string& name)
{
    for (std::size_t i = 0; i < 8 && 1 + i < multisound.params.size(); ++i)
        multisound.params[1 + i] = static_cast<std::uint8_t>(name[i]);
}

} // namespace

std::vector<std::string> SourceAdded::renameLines() const
{
    std::vector<std::string> lines;
    for (const auto& r : renamed)
        lines.push_back(shownName(path) + ": the multisound \"" + shownName(r.oldName) + "\" of the System "
                        + shownName(r.system) + " is kept as \"" + shownName(r.newName)
                        + "\": the Disk holds a different multisound named \"" + shownName(r.oldName) + "\".");
    return lines;
}

bool isSameDiskFile(const std::string& path, const std::string& diskPath)
{
    if (diskPath.empty()) // a Disk without a file yet
        return false;
    std::error_code error;
    if (fs::equivalent(utf8Path(path), utf8Path(diskPath), error))
        return true;
    const fs::path a = fs::weakly_canonical(fs::absolute(utf8Path(path), error), error);
    std::error_code otherError;
    const fs::path b = fs::weakly_canonical(fs::absolute(utf8Path(diskPath), otherError), otherError);
    return !error && !otherError && a == b;
}

std::vector<std::string> addSourceFiles(const std::vector<std::string>& sources, const std::string& diskPath)
{
    const std::string diskName = pathUtf8(utf8Path(diskPath).filename());
    std::vector<std::string> files;
    for (const auto& source : sources) {
        std::error_code error;
        const bool folder = fs::is_directory(utf8Path(source), error);
        for (const auto& path : collectionFiles({source}).files) {
            // In a folder, the Disk being added to and a save of it in progress are passed over.
            if (folder && (isSameDiskFile(path, diskPath) || isTemporaryNameFor(pathUtf8(utf8Path(path).filename()), diskName)))
                continue;
            files.push_back(path);
        }
    }
    return files;
}

namespace {

std::string trimmed(const std::string& name)
{
    std::string stem = name.substr(0, 8);
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    return stem;
}

// The n-th name the rename rule gives for name.
std::string renamedName(const std::string& name, unsigned n)
{
    const std::string suffix = "~" + std::to_string(n);
    std::string candidate = trimmed(name).substr(0, 8 - suffix.size()) + suffix;
    candidate.resize(8, ' ');
    return candidate;
}

// Whether candidate is one of the names the rename rule gives for name.
bool isRenameOf(const std::string& candidate, const std::string& name)
{
    const auto tilde = candidate.rfind('~');
    if (tilde == std::string::npos)
        return false;
    const std::string digits = trimmed(candidate.substr(tilde + 1));
    if (digits.empty() || digits.size() > 6 || digits[0] == '0'
        || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto n = static_cast<unsigned>(std::stoul(digits));
    return n >= 2 && renamedName(name, n) == candidate;
}

std::string uniqueName(const Disk& disk, const std::string& name, const SystemImage& image)
{
    std::set<std::string> taken;
    for (const auto& pooled : disk.multisounds)
        taken.insert(pooled->name());
    for (const auto& system : disk.systems)
        for (const auto& entry : system.multisoundList)
            taken.insert(entry.name);
    for (const auto& entry : image.multisoundList)
        taken.insert(entry.name);
    for (const auto& multisound : image.multisounds)
        taken.insert(multisound->name());
    // 17 + 16 * 16 names at most are taken in the pool and lists that a name of 8 characters meets;
    // the search ends long before the suffix outgrows the name.
    for (unsigned n = 2;; ++n)
        if (const std::string candidate = renamedName(name, n); taken.count(candidate) == 0)
            return candidate;
}

} // namespace

std::vector<MultisoundRenamed> addSystemSharing(Disk& disk, SystemImage image)
{
    std::vector<MultisoundRenamed> renamed;
    std::set<std::string> settled; // names of the image already looked at (a list may name one twice)
    for (std::size_t i = 0; i < image.multisounds.size(); ++i) {
        const std::string name = image.multisounds[i]->name();
        if (!settled.insert(name).second)
            continue;
        const Multisound* pooled = disk.findMultisound(name);
        if (pooled == nullptr || pooled->sameContent(*image.multisounds[i]))
            continue;
        // Renamed so before with the same data: shared under that name.
        std::string newName;
        for (const auto& earlier : disk.multisounds)
            if (isRenameOf(earlier->name(), name) && sameDataApartFromName(*earlier, *image.multisounds[i])) {
                newName = earlier->name();
                break;
            }
        if (newName.empty())
            newName = uniqueName(disk, name, image);
        for (auto& multisound : image.multisounds)
            if (multisound->name() == name)
                setName(*multisound, newName);
        for (auto& entry : image.multisoundList)
            if (entry.name == name)
                entry.name = newName;
        settled.insert(newName);
        renamed.push_back({image.name, name, newName});
    }
    // An entry whose multisound the source lacked plays nothing there; under a name the Disk's pool
    // holds it would start playing that multisound instead, so it moves aside as well.
    for (auto& entry : image.multisoundList) {
        if (settled.count(entry.name) != 0 || disk.findMultisound(entry.name) == nullptr)
            continue;
        const std::string name = entry.name;
        const std::string newName = uniqueName(disk, name, image);
        for (auto& same : image.multisoundList)
            if (same.name == name)
                same.name = newName;
        settled.insert(newName);
        renamed.push_back({image.name, name, newName});
    }
    disk.addSystem(image);
    return renamed;
}

namespace {

// A source read whole: its Systems as images, and what its load could not carry over.
struct ReadSource {
    std::vector<SystemImage> images;
    LoadReport report;
};

ReadSource readSource(const std::string& path)
{
    DiskSession source;
    ReadSource read;
    read.report = source.open(path);
    const Disk& from = source.disk();
    for (unsigned row = 0; row < from.systems.size(); ++row)
        read.images.push_back(from.systemImageAt(row));
    // The add writes them all: read now, so that no source stays open while the others are read.
    source.readPendingSamples();
    return read;
}

SourceAdded addRead(Disk& disk, const std::string& path, ReadSource read)
{
    SourceAdded added;
    added.path = path;
    added.report = std::move(read.report);
    for (auto& image : read.images) {
        auto renames = addSystemSharing(disk, std::move(image));
        added.renamed.insert(added.renamed.end(), renames.begin(), renames.end());
        ++added.systems;
    }
    return added;
}

std::string oneLine(const std::string& text)
{
    std::string line;
    for (const char c : text)
        line += c == '\n' ? ' ' : c;
    return line;
}

} // namespace

SourceAdded addSystemsFrom(Disk& disk, const std::string& path)
{
    return addRead(disk, path, readSource(path));
}

AddOutcome addSources(Disk& disk, const std::string& diskPath, const std::vector<std::string>& files,
                      const std::function<bool(std::size_t, std::size_t, const std::string&)>& beforeSource,
                      const std::function<void(const std::string&)>& warning)
{
    AddOutcome outcome;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (beforeSource && !beforeSource(i, files.size(), files[i])) {
            outcome.cancelled = true;
            break;
        }
        if (isSameDiskFile(files[i], diskPath)) {
            warning(shownName(files[i]) + " is the Disk being added to; it is passed over.");
            continue;
        }
        try {
            const SourceAdded added = addSystemsFrom(disk, files[i]);
            for (const auto& line : added.report.lines())
                warning(line);
            for (const auto& line : added.renameLines())
                warning(line);
            ++outcome.sources;
            outcome.systems += added.systems;
        } catch (const std::exception& e) {
            warning(shownName(files[i]) + ": " + oneLine(e.what()));
            outcome.failed = true;
        }
    }
    return outcome;
}

std::shared_ptr<Disk> workingCopy(const Disk& disk)
{
    auto copy = std::make_shared<Disk>(disk.name);
    copy->systems = disk.systems;
    for (const auto& multisound : disk.multisounds)
        copy->multisounds.push_back(std::make_unique<Multisound>(*multisound));
    copy->modified = disk.modified;
    return copy;
}
