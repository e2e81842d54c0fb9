// SPDX-License-Identifier: GPL-3.0-or-later
#include "EmulatorMemoryFile.h"

#include "Disk.h"
#include "DiskFileLock.h"
#include "DiskSession.h"
#include "ShownText.h"
#include "Utf8Path.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

bool sameImage(const SystemImage& a, const SystemImage& b)
{
    if (a.multisoundList != b.multisoundList || a.multisounds.size() != b.multisounds.size()
        || a.programs.size() != b.programs.size())
        return false;
    for (std::size_t k = 0; k < a.programs.size(); ++k)
        if (a.programs[k].name != b.programs[k].name || a.programs[k].params != b.programs[k].params)
            return false;
    for (std::size_t i = 0; i < a.multisounds.size(); ++i)
        if (a.multisounds[i]->params != b.multisounds[i]->params || a.multisounds[i]->pcmData() != b.multisounds[i]->pcmData())
            return false;
    return true;
}

// The first line says what to do; the reason follows on lines of its own. The file may be one
// the user keeps (a Disk of several Systems, a floppy system file named by mistake): it is to be
// moved away, never deleted, to make room for the demo System.
std::string unusable(const std::string& path, const std::string& reason)
{
    return "The emulator's memory file " + shownName(path)
           + " cannot be used; move it elsewhere, or name another, to start from the demo System.\n" + reason;
}

} // namespace

EmulatorMemoryFile::EmulatorMemoryFile(std::shared_ptr<Dss1Emulator> emulator, std::string path, WriteFailure onWriteFailure)
    : emulator_(std::move(emulator)), path_(std::move(path)), onWriteFailure_(std::move(onWriteFailure)),
      writer_([this] { run(); })
{
}

EmulatorMemoryFile::~EmulatorMemoryFile()
{
    release();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

bool EmulatorMemoryFile::taken() const
{
    std::lock_guard lock(mutex_);
    return taken_;
}

void EmulatorMemoryFile::acquire()
{
    if (taken())
        return;
    auto fileLock = std::make_unique<DiskFileLock>(path_, DiskFileLock::Wait::no);
    if (!fileLock->held())
        throw std::runtime_error("The emulator's memory file " + shownName(path_)
                                 + " is in use by another program (another emulator, or tabrel-cli changing it).");
    const auto identity = fileIdentity(path_);
    const bool unchanged = identity && identity == known_; // the emulator holds this file's memory already
    std::error_code error;
    const auto status = std::filesystem::status(utf8Path(path_), error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw std::runtime_error(unusable(path_, "It is not a regular file."));
    // Long before the memory changes: a memory that cannot be kept is said at once.
    checkWritable(path_);

    if (!identity) {
        emulator_->resetToDemo();
        diskName_ = "DSS-1 Emulator";
        systemName_ = "Demo";
        known_.reset();
        lock_ = std::move(fileLock);
        if (const auto failure = writeOnce()) {
            lock_.reset();
            throw std::runtime_error(*failure);
        }
    } else if (identity != known_) {
        DiskSession session;
        try {
            session.open(path_);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(unusable(path_, e.what()));
        }
        if (session.loadReport().floppy)
            throw std::runtime_error(unusable(path_, "It is a DSS-1 floppy system file, which Tabrel only reads."));
        const Disk& disk = session.disk();
        if (disk.systems.size() != 1)
            throw std::runtime_error(unusable(path_, "It holds " + std::to_string(disk.systems.size())
                                                         + " Systems; the emulator's memory is one."));
        try {
            emulator_->load(disk.systemImageAt(0));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(unusable(path_, e.what()));
        }
        diskName_ = disk.name;
        systemName_ = disk.systems[0].name;
        known_ = identity;
        lock_ = std::move(fileLock);
    } else {
        lock_ = std::move(fileLock);
    }
    {
        std::lock_guard lock(mutex_);
        taken_ = true;
        // The emulator still holds what the last use could not write (a full disk, say): it is
        // written again now, so that the file does not stay behind once there is room.
        if (lastFailure_ && unchanged)
            pending_ = true;
        lastFailure_.reset();
    }
    changed_.notify_all();
    emulator_->setChangeListener([this] {
        std::lock_guard lock(mutex_);
        pending_ = true;
        changed_.notify_all();
    });
}

std::optional<std::string> EmulatorMemoryFile::release()
{
    if (!taken())
        return std::nullopt;
    emulator_->setChangeListener({});
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !pending_ && !writing_; });
    taken_ = false;
    lock_.reset();
    return lastFailure_;
}

void EmulatorMemoryFile::run()
{
    std::unique_lock lock(mutex_);
    std::string lastReported;
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || pending_; });
        if (!pending_)
            return;
        pending_ = false;
        writing_ = true;
        lock.unlock();
        const auto failure = writeOnce();
        if (failure && *failure != lastReported && onWriteFailure_)
            onWriteFailure_(*failure);
        lastReported = failure.value_or("");
        lock.lock();
        writing_ = false;
        lastFailure_ = failure;
        changed_.notify_all();
    }
}

std::optional<std::string> EmulatorMemoryFile::writeOnce()
{
    SystemImage image;
    try {
        image = emulator_->system();
    } catch (const std::runtime_error&) {
        return std::nullopt; // a list entry without its block: halfway through a change
    }
    image.name = systemName_;
    Disk disk(diskName_);
    try {
        disk.addSystem(image);
    } catch (const std::runtime_error&) {
        return std::nullopt; // two different multisounds of one name, which a Disk cannot hold
    }
    if (!sameImage(disk.systemImageAt(0), image))
        return std::nullopt; // list names that are not its multisounds' own: would read back otherwise

    if (fileIdentity(path_) != known_)
        return "The emulator's memory file " + path_
               + " was changed by another program while the emulator used it; it was left as it is, "
                 "and the emulator's memory was not written to it.";
    try {
        disk.save(path_);
    } catch (const std::runtime_error& e) {
        return "The emulator's memory could not be written. " + std::string(e.what());
    }
    known_ = fileIdentity(path_);
    // The lock was on the file that the save has just replaced: take the new one.
    auto fresh = std::make_unique<DiskFileLock>(path_, DiskFileLock::Wait::no);
    if (fresh->held())
        lock_ = std::move(fresh);
    return std::nullopt;
}

std::string builtInEmulatorMemoryPath(const std::function<const char*(const char*)>& environment)
{
    const auto get = [&](const char* name) -> std::string {
        const char* value = environment ? environment(name) : std::getenv(name);
        return value != nullptr ? value : "";
    };
#ifdef _WIN32
    // The C runtime's narrow environment is in the ANSI code page; the wide one is read and
    // made UTF-8, as every path of the program is.
    std::string appData;
    if (environment) {
        appData = get("APPDATA");
    } else if (const wchar_t* wide = _wgetenv(L"APPDATA")) {
        const std::u8string text = std::filesystem::path(wide).u8string();
        appData.assign(text.begin(), text.end());
    }
    return appData.empty() ? std::string() : appData + "\\Tabrel\\emulator.dssdsk";
#else
    // By the XDG base directory rules, a relative XDG_DATA_HOME is to be ignored.
    const std::string data = get("XDG_DATA_HOME");
    if (!data.empty() && data.front() == '/')
        return data + "/Tabrel/emulator.dssdsk";
    const std::string home = get("HOME");
    if (!home.empty() && home.front() == '/')
        return home + "/.local/share/Tabrel/emulator.dssdsk";
    return {};
#endif
}
