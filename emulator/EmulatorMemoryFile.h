// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dss1Emulator.h"
#include "FileIdentity.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class DiskFileLock;

// Keeps a Dss1Emulator's memory in a Disk file that holds one System, so that what the virtual
// instrument was sent is still there the next time it is used, as on the real one.
//
// While the file is taken (acquire until release), it is locked as tabrel-cli locks a Disk it
// changes, so that no second emulator or command writes it meanwhile, and it is written, through
// the Disk file's safe save, after every message that changed the memory. The writes run on a
// thread of this object's own and keep up with the emulator by writing its latest state: each
// change is in the file soon after its acknowledgement has gone. A state that the Disk file
// cannot hold as it stands (halfway through a send, a list entry without its multisound, two
// different multisounds of one name) is not written; the file keeps the last whole one.
class EmulatorMemoryFile {
public:
    // Called, on the writing thread, with the user's text when a write fails or is refused.
    using WriteFailure = std::function<void(const std::string&)>;

    EmulatorMemoryFile(std::shared_ptr<Dss1Emulator> emulator, std::string path, WriteFailure onWriteFailure = {});
    ~EmulatorMemoryFile(); // releases
    EmulatorMemoryFile(const EmulatorMemoryFile&) = delete;
    EmulatorMemoryFile& operator=(const EmulatorMemoryFile&) = delete;

    const std::string& path() const { return path_; }

    // Takes the file: locks it, then loads it into the emulator unless it is still the file this
    // object last read or wrote (the emulator then holds that memory already). A missing file is
    // made from the demo System. Throws std::runtime_error with the user's text, changing
    // neither the emulator nor the file, when another program holds the file, or when it is no
    // Disk file of one System that fits the instrument (a DSS-1 floppy system file is only read,
    // never taken). Does nothing while taken. What the last use could not write is written again
    // when the file is still the one this object last read or wrote.
    void acquire();
    // Writes what changed since the last write and lets go of the file. Returns the reason the
    // memory could not be written, or nothing when the file holds it.
    std::optional<std::string> release();
    bool taken() const;

private:
    void run();
    // Writes the emulator's memory as it stands; the reason when it could not or must not.
    std::optional<std::string> writeOnce();

    std::shared_ptr<Dss1Emulator> emulator_;
    const std::string path_;
    WriteFailure onWriteFailure_;
    std::string diskName_ = "DSS-1 Emulator";
    std::string systemName_ = "Demo";

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool taken_ = false;
    bool pending_ = false;  // a change not yet written
    bool writing_ = false;
    bool stopping_ = false;
    std::optional<std::string> lastFailure_; // of the last write; cleared by one that succeeds
    std::unique_ptr<DiskFileLock> lock_;
    std::optional<FileIdentity> known_; // the file as this object last read or wrote it
    std::thread writer_; // last: starts once everything above is ready
};

// The file in which the built-in "DSS-1 Emulator" keeps its memory between runs:
// $XDG_DATA_HOME/Tabrel/emulator.dssdsk, or ~/.local/share/Tabrel/emulator.dssdsk when
// XDG_DATA_HOME is unset or not an absolute path (on Windows %APPDATA%\Tabrel\emulator.dssdsk).
// Empty when no home folder is known. `environment` looks a variable up (getenv by default).
std::string builtInEmulatorMemoryPath(const std::function<const char*(const char*)>& environment = {});
