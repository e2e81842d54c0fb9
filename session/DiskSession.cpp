// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskSession.h"

#include "AtomicFile.h"
#include "DiskCatalog.h"
#include "DiskFile.h"
#include "DiskFileLock.h"
#include "DiskOperation.h"
#include "LoadReportChecks.h"
#include "ShownText.h"
#include "SfzExport.h"
#include "Utf8Path.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>

#ifdef _WIN32
#include "WindowsFile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#else
#include <unistd.h>
#endif

namespace {

// With an error code, equivalent gives false instead of throwing, so a path that does not exist is
// the same file as nothing, and links are followed to what they name.
bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(utf8Path(a), utf8Path(b), error);
}

// Told by content, as Open tells it: only a file of the floppy's exact size is read to decide.
bool isFloppyFile(const std::string& path)
{
    // The type is asked first, so that a folder or a device is never measured or read.
    std::error_code error;
    const auto native = utf8Path(path);
    if (!std::filesystem::is_regular_file(native, error) || std::filesystem::file_size(native, error) != kFloppySystemFileSize
        || error)
        return false;
    // A file of the right size that cannot be read counts as no floppy file; this test itself
    // reports nothing.
    try {
        return isFloppySystemFile(readFileBytes(path).bytes());
    } catch (const std::exception&) {
        return false;
    }
}

std::string onlyReadMessage(const std::string& path)
{
    return "The file " + shownName(path) + " is a DSS-1 floppy system file, which Tabrel only reads. "
                                "Save the Disk under another name.";
}

} // namespace

DiskSession::DiskSession() = default;
DiskSession::~DiskSession() = default;

// An empty path_ makes save() do nothing, and an empty identity_ stands for a Disk that has no
// file yet.
void DiskSession::newDisk()
{
    disk_ = std::make_unique<Disk>("New Disk");
    path_.clear();
    report_ = {};
    identity_.reset();
}

// Everything is loaded into locals, and the members change only after the last step that can
// refuse the file, so a failed open leaves the session with the Disk it had.
const LoadReport& DiskSession::open(const std::string& path)
{
    std::unique_ptr<Disk> loaded;
    std::shared_ptr<DiskSampleFile> samples;
    // Taken before the read, so that a change during the read shows as a change.
    const auto identity = fileIdentity(path);
    LoadReport report;
    try {
        DiskCatalog catalog(path);
        report = catalog.report();
        samples = catalog.sampleFile();
        loaded = std::make_unique<Disk>(catalog.takeDisk());
        // Where samples may not stay in the file, they are all read now and the file is let go of;
        // the check of the bytes comes after that, once they are in memory. Otherwise samples
        // stays set and the file is remembered below.
        if (!kSamplesLeftInFile && samples != nullptr) {
            samples->readPendingAndClose();
            samples.reset();
            for (const auto& multisound : loaded->multisounds)
                flagMultisoundBytesMidiCannotCarry(*multisound, path, report);
        }
    } catch (const std::bad_alloc&) {
        // bad_alloc is not a runtime_error, so it needs a clause of its own to reach the caller in
        // the same form: the general message, then the reason on a second line.
        throw std::runtime_error(std::string(kLoadFailedMessage) + "\nThere is not enough memory to load the file.");
    } catch (const std::runtime_error& e) {
        const std::string reason = e.what();
        throw std::runtime_error(std::string(kLoadFailedMessage) + (reason.empty() ? "" : "\n" + reason));
    }
    disk_ = std::move(loaded);
    path_ = path;
    report_ = std::move(report);
    identity_ = identity;
    // The list holds weak pointers and does not keep a file open. Entries nobody owns any more go
    // here; a file of an earlier Disk that still has an owner stays, to be read before the next
    // save.
    std::erase_if(sampleFiles_, [](const std::weak_ptr<DiskSampleFile>& file) { return file.expired(); });
    if (samples != nullptr)
        sampleFiles_.push_back(samples);
    return report_;
}

const LoadReport& DiskSession::openForChange(const std::string& path, const std::string& nextStep,
                                             const std::function<void()>& onWait)
{
    // Locked before the file is looked at, and held by the session from then on, so that what is
    // loaded is still what the file holds when the change is saved.
    lock_ = std::make_unique<DiskFileLock>(path, DiskFileLock::Wait::untilFree, onWait);
    if (!fileIdentity(path)) {
        newDisk(); // as the app's New makes one
        // Gives save() its target. identity_ stays empty, so a file that another program creates
        // there meanwhile shows as a change.
        path_ = path;
    } else {
        if (isFloppyFile(path))
            throw std::runtime_error("The file is a DSS-1 floppy system file, which Tabrel only reads. "
                                     "Convert it to a Disk file first and " + nextStep);
        open(path);
    }
    // Tested now, so that a place that takes no file is reported before the change is made rather
    // than at the save.
    checkWritable(path);
    return report_;
}

// The report tells of a floppy set that was opened; the second test looks at what is at path_ now.
bool DiskSession::saveNeedsNewName() const
{
    return !path_.empty() && (report_.floppy || isFloppyFile(path_));
}

// The comparison covers a missing file too: none at the load and none now is no change, while one
// that has appeared or gone is.
bool DiskSession::changedOnDisk() const
{
    return !path_.empty() && fileIdentity(path_) != identity_;
}

// A floppy system file is refused whatever the flag. The files the Disk was read from are refused
// for a floppy set, or when alsoLoadedFiles is set; a plain save of a Disk file leaves it unset,
// because writing over its own file is what it is for.
void DiskSession::checkTarget(const std::string& target, bool alsoLoadedFiles) const
{
    if (isFloppyFile(target))
        throw std::runtime_error(onlyReadMessage(target));
    if (!report_.floppy && !alsoLoadedFiles)
        return;
    // Compared as files, not as text, so another spelling of the path or a link to the file is
    // caught as well.
    for (const auto& read : report_.filesRead)
        if (sameFile(read, target)) {
            if (report_.floppy)
                throw std::runtime_error("The file " + shownName(target) + " belongs to the DSS-1 floppy set the Disk was "
                                         "opened from, which Tabrel only reads. Save the Disk under another name.");
            throw std::runtime_error("The output file " + shownName(target) + " is the input file.");
        }
}

// The order matters: the lock is held before the file is compared with what was loaded, and until
// the new identity is taken, so no other holder of the lock can write in between.
void DiskSession::writeTo(const std::string& target, IfChanged ifChanged)
{
    if (disk_ == nullptr)
        return;
    checkTarget(target);
    // A command that holds the lock itself (openForChange) writes under it; anyone else waits
    // for nobody: a tabrel-cli holding the file is told plainly rather than waited for.
    std::unique_ptr<DiskFileLock> saveLock;
    if (lock_ == nullptr) {
        // Lives to the end of this function, past the save.
        saveLock = std::make_unique<DiskFileLock>(target, DiskFileLock::Wait::no);
        if (!saveLock->held())
            throw std::runtime_error("The Disk file " + shownName(target) + " is being changed by tabrel-cli. "
                                     "Save again once it has finished.");
    }
    // Replaced, rewritten, removed or (for a Disk that had no file yet) created meanwhile.
    if (ifChanged == IfChanged::refuse && (target == path_ || sameFile(target, path_)) && changedOnDisk())
        throw std::runtime_error("The Disk file " + shownName(target) + " was changed by another program since it was "
                                 "loaded. Nothing was saved.");
    // Samples may still lie in the file that the save is about to replace, or in one of an earlier
    // Disk, so they are read first.
    readPendingSamples();
    // If this throws, path_ and identity_ still describe the file as it was loaded.
    disk_->save(target);
    path_ = target;
    // Taken anew, or the session's own save would look like another program's change next time.
    identity_ = fileIdentity(target);
    // With the report cleared, saveNeedsNewName() no longer asks for another name.
    if (report_.floppy) // from now on the Disk is a Disk file's
        report_ = {};
}

void DiskSession::save(IfChanged ifChanged)
{
    // A Disk without a file is passed over without an error; it needs saveAs.
    if (path_.empty())
        return;
    if (saveNeedsNewName())
        throw std::runtime_error(onlyReadMessage(path_));
    writeTo(path_, ifChanged);
}

void DiskSession::saveAs(const std::string& target)
{
    // The file chooser has asked before an existing file is replaced, this one included.
    writeTo(target, IfChanged::replace);
}

void DiskSession::saveCopyAs(const std::string& target)
{
    // Stricter than the check in writeTo: the files the Disk was loaded from are refused for a
    // Disk file too. After the write, target is the session's file, as with saveAs.
    checkTarget(target, true);
    writeTo(target, IfChanged::replace);
}

unsigned DiskSession::addReceived(SystemImage image, const std::optional<std::string>& name)
{
    // The change adds the System at the end, so the last row is the one returned.
    apply(DiskOperation::addReceived(*disk_, std::move(image), name));
    return static_cast<unsigned>(disk_->systems.size() - 1);
}

ExportResult DiskSession::exportRow(unsigned row, ExportFormat format, const std::string& zipPath,
                           const ExportProgress& progress)
{
    // Refused before the System's image is built, so an export never replaces a file the Disk came
    // from.
    checkTarget(zipPath, true);
    // The System of the row, even when an earlier System bears the same name.
    const SystemImage image = disk_->systemImageAt(row);
    switch (format) {
    case ExportFormat::soundFont:
        return exportSoundFontArchive(image, zipPath, progress);
    case ExportFormat::sfz:
        return exportSfzArchive(image, zipPath, progress);
    // Leaves the switch for the return below it, which ends the function on every path.
    case ExportFormat::wave:
        break;
    }
    return exportWaveArchive(image, zipPath, progress);
}

void DiskSession::writeFile(const std::string& target, const std::vector<std::uint8_t>& bytes) const
{
    checkTarget(target, true);
    writeFileAtomically(target, bytes);
}

void DiskSession::apply(const DiskOperation& operation)
{
    operation.change(*disk_); // the pool multisounds it drops go with the result: nothing takes them back
}

// A file whose last owner is gone gives a null lock() and is skipped: nobody needs its samples.
// The list is cleared only after the loop, so if a read throws, the files are still listed for the
// next try.
void DiskSession::readPendingSamples()
{
    for (const auto& weak : sampleFiles_)
        if (const auto file = weak.lock())
            file->readPendingAndClose();
    sampleFiles_.clear();
}

void DiskSession::saveIfModified()
{
    if (modified())
        save();
}

// The flag returned tells whether the extension was added. With ".wav" and ExtensionCase::any,
// "Kick.WAV" comes back as it is with false, and "Kick" becomes "Kick.wav" with true.
OutputPath withExtension(const std::string& chosen, const std::string& extension, ExtensionCase letterCase)
{
    // Without ExtensionCase::any the text passes through unchanged, which makes the comparison
    // exact. Only A to Z are folded, so the bytes of other UTF-8 characters are left alone.
    const auto lower = [letterCase](std::string text) {
        for (auto& c : text)
            if (letterCase == ExtensionCase::any && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    // The length is tested first: for a shorter name the subtraction would wrap and substr would
    // throw.
    if (chosen.size() >= extension.size()
        && lower(chosen.substr(chosen.size() - extension.size())) == lower(extension))
        return {chosen, false};
    return {chosen + extension, true};
}

void checkWritable(const std::string& path)
{
    // The save writes where the links lead (the safe-output service follows them): the folder
    // to probe is that file's.
    std::string target;
    if (const int error = resolveOutputTarget(path, target); error != 0)
        throw std::runtime_error("Unable to write the file " + shownName(path) + ": " + std::strerror(error));
    const auto native = utf8Path(target);
    std::error_code error;
    // A target that does not exist yet passes; one that exists must be a regular file.
    const auto status = std::filesystem::status(native, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw std::runtime_error("Unable to write the file " + shownName(path) + ": it is not a regular file.");
    // A bare file name has no parent path, and means the current folder.
    std::filesystem::path folder = native.parent_path();
    if (folder.empty())
        folder = ".";
    // A file made and removed again: the one test that sees read-only mounts, permissions and
    // access-control lists alike.
#ifdef _WIN32
    static std::atomic<unsigned> counter{0};
    // The process id keeps two processes apart, and the atomic counter two calls within one.
    const std::string probe = pathUtf8(folder / (".tabrel-probe-" + std::to_string(GetCurrentProcessId()) + "-"
                                                 + std::to_string(counter++)));
    unsigned long failure = 0;
    windowsfile::File made = windowsfile::createNew(probe, failure);
    if (!made.isOpen())
        throw std::runtime_error("Unable to write the file " + shownName(path) + ": " + windowsfile::errorText(failure));
    made.close();
    DeleteFileW(windowsfile::widePath(probe).c_str());
#else
    // mkstemp writes the name it chose over the six X, so the string must be writable, and
    // afterwards it names the file to remove.
    std::string probe = (folder / ".tabrel-probe-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        throw std::runtime_error("Unable to write the file " + shownName(path) + ": " + std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
#endif
}
