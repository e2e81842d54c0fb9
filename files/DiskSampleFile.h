// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskRules.h"
#include "InputFile.h"
#include "SampleSource.h"

#include <memory>
#include <mutex>
#include <vector>

// A Disk file held open so that its multisounds' sample data can be read when something needs
// it (PendingSamples on this file). It knows every sample data still pending on it, in the Disk
// and in every copy of its multisounds, so that all of them can be read before the file is
// written over: Windows replaces no file that is held open, and a file closed before its samples
// were read would lose them. The file closes once no pending sample data (and no catalog) holds it.
class DiskSampleFile : public std::enable_shared_from_this<DiskSampleFile> {
public:
    // The file read at path, open.
    DiskSampleFile(std::unique_ptr<InputFile> file, std::string path);
    DiskSampleFile(const DiskSampleFile&) = delete;
    DiskSampleFile& operator=(const DiskSampleFile&) = delete;

    // The file, to read its structure again; only while it is open (not after readPendingAndClose).
    const InputFile& input() const { return *file_; }
    // The sample data at extent, pending on this file.
    std::shared_ptr<PendingSamples> pending(const diskRules::SampleExtent& extent);
    // The sample data at extent, read now and kept nowhere here. Throws std::runtime_error
    // "Unable to read the sample data from the file PATH." and the reason when the file can no
    // longer be read, and "The file changed since it was read. Open it again." when the bytes
    // there are no longer the sample data the structure named.
    ByteVector read(const diskRules::SampleExtent& extent) const;
    // Reads every sample data still pending on this file, wherever its multisound is, then closes
    // the file. A read that fails throws, and the file stays open with what is still pending.
    void readPendingAndClose();

private:
    mutable std::mutex fileMutex_;
    std::unique_ptr<InputFile> file_;
    const std::string path_;
    std::mutex pendingMutex_;
    std::vector<std::weak_ptr<PendingSamples>> pending_;
};
