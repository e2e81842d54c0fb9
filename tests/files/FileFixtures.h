// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small files built in memory for the Files tests, the fuzz seeds and the benchmark: Disks,
// DSS-1 floppy system files and ".DMS" files laid out byte by byte.

#include "Disk.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fixtures {

// A multisound whose sounds have the given lengths in words; sample bytes follow a pattern
// seeded by seed, so two multisounds differ.
Multisound makeMultisound(const std::string& name, const std::vector<int>& soundWords, std::uint8_t seed);

// A Disk of two Systems sharing the multisound "PIANO   "; the second also plays "STRINGS1".
void fillSampleDisk(Disk& disk);

ByteVector encode(const BSONDocument& document);
ByteVector saveToBytes(const Disk& disk);

struct DirectoryEntry {
    std::string name; // 8 characters
    int length;       // words, as the directory states it
};

// A DSS-1 floppy system file. slotNames[j] non-empty puts the slot in use, with that text as
// its first program's name; programMultisounds[j] lists (byte 60, byte 61) for the slot's
// first programs; the other programs play multisound 0 twice.
struct FloppySystem {
    std::map<int, std::string> slotNames;
    std::map<int, std::vector<std::pair<int, int>>> programMultisounds;
    std::vector<DirectoryEntry> directory;

    ByteVector bytes() const;
};

// Slots A and C in use; a name with "?" and spaces; a directory length (999 for "BASS    ")
// that its file will disagree with; 9, a number beyond the directory's five entries.
FloppySystem sampleFloppy();

// A ".DMS" file: sounds of the given lengths (each root key 60 + its index, loop start at
// the sound's own start), and length words 0x8000 + 16·w. declaredLength < 0 states the true
// total length in the header.
ByteVector dmsFile(const std::vector<int>& soundWords, int declaredLength = -1);

// A collection to add into one Disk, under root:
//   1-floppy/SET.DS1 with its ".DMS" files: sampleFloppy(), UNUSED.DMS missing (a rescue report);
//   2-disks/a.dssdsk: fillSampleDisk (Pianos: PIANO; Strings: PIANO, STRINGS1);
//   2-disks/b.DSSDSK: "Again", with a.dssdsk's STRINGS1 and a multisound NEW; 2-disks/notes.txt;
//   3-damaged.dssdsk: a Disk file cut short;
//   target.dssdsk: the Disk added to (collectionTarget): "Mine", with a.dssdsk's PIANO (shared)
//   and a different STRINGS1, which the floppy's and a.dssdsk's STRINGS1 clash with.
struct CollectionTree {
    std::string floppy, diskA, diskB, damaged, target;
};
CollectionTree writeCollectionTree(const std::filesystem::path& root);
void fillCollectionTarget(Disk& disk);

// A directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Paths are UTF-8, as everywhere in the program.
    std::string file(const std::string& name) const;

private:
    std::filesystem::path path_;
};

void writeFile(const std::string& path, const ByteVector& bytes);
ByteVector readFile(const std::string& path);
// The names of the entries of dir, sorted.
std::vector<std::string> filesIn(const std::filesystem::path& dir);

#ifndef _WIN32
// A Unix socket bound at path (a file that is neither regular nor to be opened); its descriptor,
// or -1 when the path is too long for a socket or the bind fails. The caller closes it.
int bindUnixSocket(const std::string& path);
#endif

} // namespace fixtures
