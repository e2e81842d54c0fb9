// SPDX-License-Identifier: GPL-3.0-or-later
// The Disk file's documents for a multisound, a program and a System.
#include "BSONDocument.h"
#include "BSONElement.h"
#include "DiskRules.h"
#include "System.h"

#include <stdexcept>

// Converts multisounds, programs and Systems to and from BSON documents. Writing builds from the
// inside out: a System's document embeds each program's own document, but for each listed
// multisound only a name and a length, not its sample data. Reading wraps the document in a cursor
// and lets the diskRules readers fill the object; the Multisound constructor and System::fromBson
// turn reported damage into std::runtime_error.
Multisound::Multisound(const BSONDocument& document)
{
    diskRules::TreeCursor<const BSONDocument> cursor(document);
    if (const auto damage = diskRules::readMultisound(cursor, *this))
        throw std::runtime_error(*damage);
}

BSONDocument Multisound::toBson() const
{
    BSONDocument document;
    document.addBinary("Params", params);
    document.addBinary("PCMData", pcmData());
    return document;
}

BSONDocument Program::toBson() const
{
    BSONDocument document;
    document.addString("Name", name);
    document.addBinary("Params", params);
    return document;
}

void Program::fromBson(const BSONDocument& document)
{
    diskRules::TreeCursor<const BSONDocument> cursor(document);
    diskRules::readProgram(cursor, *this);
}

BSONDocument System::toBson() const
{
    // A BSON array is a document keyed by position ("0", "1", ...), so the loop index is what
    // keeps the program order.
    BSONDocument programArray;
    for (std::size_t i = 0; i < programs.size(); ++i)
        programArray.addIndexedDocument(static_cast<int>(i), programs[i].toBson());

    BSONDocument list;
    for (std::size_t i = 0; i < multisoundList.size(); ++i) {
        BSONDocument entry;
        entry.addString("Name", multisoundList[i].name);
        entry.addInt32("Length", multisoundList[i].length);
        list.addIndexedDocument(static_cast<int>(i), std::move(entry));
    }

    BSONDocument document;
    document.addString("Name", name);
    document.addArray("ProgramParams", std::move(programArray));
    document.addArray("MultisoundList", std::move(list));
    return document;
}

void System::fromBson(const BSONDocument& document)
{
    diskRules::TreeCursor<const BSONDocument> cursor(document);
    // Damage comes back in failure and is thrown below. The reader is given this System itself, so
    // callers should not count on its old contents after a throw.
    diskRules::RuleFailure failure;
    diskRules::readSystem(cursor, *this, failure);
    if (failure.failed())
        throw std::runtime_error(*failure.message);
}
