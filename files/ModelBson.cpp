// The Disk file's documents for a multisound, a program and a System.
#include "BSONDocument.h"
#include "BSONElement.h"
#include "MultisoundBson.h"
#include "System.h"

#include <stdexcept>

using namespace MultisoundLayout;

namespace {

const std::vector<std::uint8_t>* binaryValue(const BSONDocument& document, const std::string& key)
{
    const auto* element = bsonAs<BSONElementBinary>(document.find(key));
    return element ? &element->value : nullptr;
}

} // namespace

void checkMultisoundDocument(const BSONDocument& document)
{
    // The writer always stores a whole block and the sample data; a document without them is
    // damaged, and a multisound whose name, length and sounds cannot be read would fail later
    // in a send or an export, so it is refused here.
    const auto* block = binaryValue(document, "Params");
    if (block == nullptr || block->size() < kHeaderSize)
        throw std::runtime_error("Its parameter block is missing or shorter than 17 bytes.");
    const std::size_t sounds = (*block)[kSoundCountOffset] & 0x3F;
    if (block->size() < kHeaderSize + kRecordSize * sounds)
        throw std::runtime_error("Its parameter block is too short for its " + std::to_string(sounds) + " sounds.");
    if (binaryValue(document, "PCMData") == nullptr)
        throw std::runtime_error("Its sample data is missing.");
}

Multisound::Multisound(const BSONDocument& document)
{
    checkMultisoundDocument(document);
    params = *binaryValue(document, "Params");
    pcmData = *binaryValue(document, "PCMData");
}

Multisound takeMultisound(BSONDocument& document)
{
    checkMultisoundDocument(document);
    Multisound multisound;
    multisound.params = std::move(bsonAs<BSONElementBinary>(document.find("Params"))->value);
    multisound.pcmData = std::move(bsonAs<BSONElementBinary>(document.find("PCMData"))->value);
    return multisound;
}

BSONDocument Multisound::toBson() const
{
    BSONDocument document;
    document.addBinary("Params", params);
    document.addBinary("PCMData", pcmData);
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
    if (const auto* stored = bsonAs<BSONElementString>(document.find("Name"))) {
        // A name is always 8 characters; a shorter stored one is filled with spaces, as the
        // instrument pads its names.
        std::string text = stored->value.substr(0, kNameLength);
        text.resize(kNameLength, ' ');
        name = text;
    }
    if (const auto* block = binaryValue(document, "Params"))
        params = *block;
}

BSONDocument System::toBson() const
{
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
    multisoundList.clear();
    if (const auto* stored = bsonAs<BSONElementString>(document.find("Name")))
        name = stored->value;

    if (const auto* array = bsonAs<BSONElementArray>(document.find("ProgramParams"))) {
        for (std::size_t i = 0; i < programs.size(); ++i)
            if (const auto* item = bsonAs<BSONElementDocument>(array->value.item(static_cast<int>(i))))
                programs[i].fromBson(item->value);
    }

    if (const auto* array = bsonAs<BSONElementArray>(document.find("MultisoundList"))) {
        // The count is an 8-bit number: a list never holds 256 entries.
        const auto count = static_cast<std::uint8_t>(array->value.elements.size());
        for (int i = 0; i < count; ++i) {
            const auto* item = bsonAs<BSONElementDocument>(array->value.item(i));
            if (item == nullptr)
                continue;
            const auto* entryName = bsonAs<BSONElementString>(item->value.find("Name"));
            const auto* entryLength = bsonAs<BSONElementInt32>(item->value.find("Length"));
            if (entryName && entryLength)
                multisoundList.push_back({entryName->value, entryLength->value});
        }
    }
}
