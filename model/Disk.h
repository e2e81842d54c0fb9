// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoadReport.h"
#include "System.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The document the user edits: a named, ordered collection of Systems whose multisounds are
// kept once in a shared pool and found by name (all 8 characters).
class Disk {
public:
    std::string name;
    std::vector<System> systems;
    std::vector<std::unique_ptr<Multisound>> multisounds;
    bool modified = false;

    explicit Disk(std::string diskName = "New Disk");

    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;
    Disk(Disk&&) noexcept = default;
    Disk& operator=(Disk&&) noexcept = default;

    void setName(const std::string& newName);
    std::vector<std::string> systemNames() const;
    std::string systemName(unsigned index) const;
    void renameSystem(unsigned index, const std::string& newName);
    void swapSystems(unsigned a, unsigned b);

    // Adds a copy of the image's System and the multisounds the pool lacks. Throws, leaving the
    // Disk unchanged, when the pool holds a different multisound under one of the image's names
    // or the image itself holds two different multisounds of one name.
    void addSystem(const SystemImage& image);
    // Removes the first System of that name and the multisounds no other System uses.
    void removeSystem(const std::string& systemName);
    // A self-contained copy of the first System of that name, its multisounds numbered by list position.
    SystemImage systemImage(const std::string& systemName) const;

    // The same two by position. Two Systems may share a name, and what the user selects is a row:
    // removing, sending or exporting must act on that System, not on an earlier one of its name.
    // Out of range: removeSystemAt changes nothing; systemImageAt throws std::runtime_error.
    void removeSystemAt(unsigned index);
    SystemImage systemImageAt(unsigned index) const;

    // "New System " followed by the first number from 1 that no System bears (a received System's
    // name); when all of 1 to 999 are taken, New System 999 all the same.
    std::string nextNewSystemName() const;

    // The pool multisound of that name, or null.
    const Multisound* findMultisound(const std::string& multisoundName) const;

    // Disk file (and DSS-1 floppy system file for load); both leave modified false on success.
    // load says what it could not carry over (a floppy set's missing ".DMS" files, for instance).
    void save(const std::string& path);
    LoadReport load(const std::string& path);
    // load of a file's bytes: directory (ending in a separator) is where a floppy system file's
    // ".DMS" files are looked for. Problems of the file itself name the file "".
    LoadReport loadFromBytes(std::span<const std::uint8_t> bytes, const std::string& directory);

    BSONDocument toBson() const;
    void fromBson(const BSONDocument& document);
};
