// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Disk.h"
#include "DiskRules.h"
#include "DiskSampleFile.h"
#include "LoadReport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A Disk read for its names and structure: every element is read and checked exactly as a load
// checks it (so a damaged file is refused with the same message), but the sample data stays in
// the file. Only the place of each multisound's sample data is kept, and the file stays open, so
// that the samples of one multisound can be read later from the very file that was read (a safe
// save of another program replaces the file by a rename and leaves this one as it was).
// info, find and plan need names, parameter blocks and lengths; a 1 GiB Disk then costs little
// more than its structure. A floppy set is small and read whole.
//
// The pool's multisounds hold their parameter blocks, and their sample data is pending on the
// file held open (DiskSampleFile): its size is known, and it is read when something needs it, so
// that no multisound of a catalog can be written, sent or exported without its samples. That Disk
// is what Open gives the user (DiskSession takes it); info, find and plan read one multisound's
// samples at a time with withSamples, which keeps none of them.
class DiskCatalog {
public:
    // Whether the Systems are kept in disk(), or only checked and counted (a Disk of 16384
    // Systems holds some 80 MiB of them), to be read again one at a time by forEachSystem.
    enum class Systems { kept, counted };
    // Reads the Disk file or floppy set at path; throws std::runtime_error with the messages of
    // Disk::load.
    explicit DiskCatalog(const std::string& path, Systems systems = Systems::kept);
    ~DiskCatalog();
    DiskCatalog(const DiskCatalog&) = delete;
    DiskCatalog& operator=(const DiskCatalog&) = delete;

    const Disk& disk() const { return disk_; }
    // The Disk itself, for the document that opened it; the catalog is done with then. With it,
    // the file its samples are pending on (null for a floppy set, which was read whole).
    Disk takeDisk() { return std::move(disk_); }
    const std::shared_ptr<DiskSampleFile>& sampleFile() const { return file_; }
    // What the load could not carry over. Bytes MIDI cannot carry are looked for in the programs
    // and parameter blocks; the sample data, which is not read, is not looked at.
    const LoadReport& report() const { return report_; }
    bool floppy() const { return report_.floppy; }
    // The number of Systems, kept or not.
    std::size_t systemCount() const { return systemCount_; }
    // Each System in order: those kept, or (Systems::counted) each read again from the file that
    // was read and handed over before the next is read.
    void forEachSystem(const std::function<void(const System&)>& f) const;

    // The number of sample words that multisound i of the pool holds.
    std::size_t sampleWords(std::size_t i) const;
    // Multisound i of the pool with its sample data, read now from the file that was read and
    // kept by the copy alone. Throws std::runtime_error as DiskSampleFile::read does when the file
    // can no longer be read or no longer holds the sample data the structure named.
    Multisound withSamples(std::size_t i) const;

private:
    Disk disk_;
    std::size_t systemCount_ = 0;
    LoadReport report_;
    std::shared_ptr<DiskSampleFile> file_;      // the Disk file, held open; null for a floppy set
    std::vector<diskRules::SampleExtent> extents_; // per pool multisound, when file_ is held
};
