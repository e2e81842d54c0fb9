// The Disk file's top-level document.
#include "DiskBson.h"

#include "BSONDocument.h"
#include "BSONElement.h"
#include "Disk.h"
#include "MultisoundBson.h"

#include <stdexcept>
#include <type_traits>

namespace {

// The reading rules of a Disk document. Document is BSONDocument when the document may give
// its sample data away (a load), const BSONDocument when it is copied from.
template <class Document> void readDisk(Disk& disk, Document& document)
{
    const auto* type = bsonAs<BSONElementString>(document.find("Type"));
    if (type == nullptr || type->value != "Disk")
        throw std::runtime_error("Not a valid Disk type.");

    const auto* storedName = bsonAs<BSONElementString>(document.find("Name"));
    disk.name = storedName ? storedName->value : "No Name Found";

    // Both lists end at the first element that is not an embedded document.
    if (const auto* list = bsonAs<BSONElementDocument>(document.find("Systems"))) {
        for (const auto& element : list->value.elements) {
            const auto* item = bsonAs<BSONElementDocument>(element.get());
            if (item == nullptr)
                break;
            System system;
            system.fromBson(item->value);
            disk.systems.push_back(std::move(system));
        }
    }

    if (auto* pool = bsonAs<BSONElementDocument>(document.find("Multisounds"))) {
        for (auto& element : pool->value.elements) {
            auto* item = bsonAs<BSONElementDocument>(element.get());
            if (item == nullptr)
                break;
            try {
                if constexpr (std::is_const_v<Document>)
                    disk.multisounds.push_back(std::make_unique<Multisound>(item->value));
                else
                    disk.multisounds.push_back(std::make_unique<Multisound>(takeMultisound(item->value)));
            } catch (const std::runtime_error& e) {
                // The element's key is the name the writer gave the multisound.
                throw std::runtime_error("The multisound " + item->elementKey + " in the Disk file is damaged. " + e.what());
            }
        }
    }
}

} // namespace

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
    readDisk(*this, document);
}

void readDiskTakingData(Disk& disk, BSONDocument& document)
{
    readDisk(disk, document);
}
