// SPDX-License-Identifier: GPL-3.0-or-later
// The Disk file's top-level document.
#include "BSONDocument.h"
#include "Disk.h"
#include "DiskRules.h"

#include <stdexcept>

// Converts a Disk to its top-level BSON document and back. Writing nests each system and
// multisound under its name; reading gathers everything into a DiskContent first, and fill then
// moves that into the Disk. The loader that streams from a file ends in the same fill, so both
// routes refuse content alike.
BSONDocument Disk::toBson() const
{
    // Keys of "Systems" and "Multisounds" are for a human reading the file; the reader ignores them.
    BSONDocument systemsDocument;
    for (const auto& system : systems)
        systemsDocument.addDocument(system.name, system.toBson());

    BSONDocument multisoundsDocument;
    for (const auto& multisound : multisounds)
        multisoundsDocument.addDocument(multisound->name(), multisound->toBson());

    BSONDocument document;
    document.addString("Type", "Disk");
    document.addString("Version", "0.1");
    document.addString("Name", name);
    document.addDocument("Systems", std::move(systemsDocument));
    document.addDocument("Multisounds", std::move(multisoundsDocument));
    return document;
}

void Disk::fromBson(const BSONDocument& document)
{
    diskRules::TreeCursor<const BSONDocument> cursor(document);
    diskRules::DiskContent content;
    diskRules::RuleFailure failure;
    diskRules::readDisk(cursor, content, failure);
    diskRules::fill(*this, std::move(content), failure);
}

void diskRules::fill(Disk& disk, DiskContent&& content, const RuleFailure& failure)
{
    if (content.type != "Disk")
        throw std::runtime_error("Not a valid Disk type.");
    if (failure.failed())
        throw std::runtime_error(*failure.message);
    disk.name = content.name ? *content.name : "No Name Found";
    // Handed over whole into an empty Disk, so that no second list of them is ever built.
    if (disk.systems.empty())
        disk.systems = std::move(content.systems);
    else
        for (auto& system : content.systems)
            disk.systems.push_back(std::move(system));
    if (disk.multisounds.empty())
        disk.multisounds = std::move(content.multisounds);
    else
        for (auto& multisound : content.multisounds)
            disk.multisounds.push_back(std::move(multisound));
}
