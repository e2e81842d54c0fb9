// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskWriter.h"

#include "BSONCodec.h"
#include "BSONElement.h"
#include "Disk.h"

#include <algorithm>

namespace {

// A key as it is written: up to its first 0x00 byte (BSON keys cannot hold one).
std::span<const std::uint8_t> keyBytes(const std::string& key)
{
    // find gives npos when the key has no 0x00; as the largest size_t it loses to key.size(), so
    // the whole key is kept.
    const std::size_t length = std::min(key.find('\0'), key.size());
    return {reinterpret_cast<const std::uint8_t*>(key.data()), length};
}

// Sizes of the encodings, as BSONElement::encodedSize gives them.
std::size_t header(const std::string& key) { return 2 + keyBytes(key).size(); }
// Type byte, key and its 0x00, a 4-byte length, the value and its 0x00: "Type" with "Disk" takes 6
// + 4 + 4 + 1 = 15 bytes. Unlike a key, the value counts at full size, zero bytes included.
std::size_t stringElement(const std::string& key, const std::string& value) { return header(key) + 4 + value.size() + 1; }
std::size_t int32Element(const std::string& key) { return header(key) + 4; }
// The 5 are the 4-byte length and the subtype byte.
std::size_t binaryElement(const std::string& key, std::size_t bytes) { return header(key) + 5 + bytes; }
// Serves arrays too, which differ from documents in the type byte; the document size passed in
// already has its size field and terminator.
std::size_t documentElement(const std::string& key, std::size_t document) { return header(key) + document; }
// A document around content: its size field and its terminator; BSON sizes are 32-bit.
std::size_t document(std::size_t content)
{
    // An empty document comes to 5 bytes.
    return static_cast<std::size_t>(bson::lengthField(4 + content + 1));
}

std::size_t programSize(const Program& program)
{
    // The results of these two calls are dropped: they are here for the range check, on the same
    // numbers Writer::string and Writer::binary later write as lengths.
    bson::lengthField(program.name.size() + 1);
    bson::lengthField(program.params.size());
    return document(stringElement("Name", program.name) + binaryElement("Params", program.params.size()));
}

std::size_t entrySize(const MultisoundListEntry& entry)
{
    bson::lengthField(entry.name.size() + 1);
    return document(stringElement("Name", entry.name) + int32Element("Length"));
}

// Array elements are keyed by decimal index, so the key's length counts: element 9 has a 3-byte
// header, element 10 one of 4.
std::size_t programsSize(const System& system)
{
    std::size_t content = 0;
    for (std::size_t i = 0; i < system.programs.size(); ++i)
        content += documentElement(std::to_string(i), programSize(system.programs[i]));
    return document(content);
}

std::size_t listSize(const System& system)
{
    std::size_t content = 0;
    for (std::size_t i = 0; i < system.multisoundList.size(); ++i)
        content += documentElement(std::to_string(i), entrySize(system.multisoundList[i]));
    return document(content);
}

std::size_t systemSize(const System& system)
{
    bson::lengthField(system.name.size() + 1);
    return document(stringElement("Name", system.name) + documentElement("ProgramParams", programsSize(system))
                    + documentElement("MultisoundList", listSize(system)));
}

std::size_t multisoundSize(const Multisound& multisound)
{
    bson::lengthField(multisound.params.size());
    // Takes the size from pcmSize() and leaves pcmData() for the writing.
    bson::lengthField(multisound.pcmSize());
    return document(binaryElement("Params", multisound.params.size()) + binaryElement("PCMData", multisound.pcmSize()));
}

// The parts of the top-level document whose sizes the writer needs again.
struct Layout {
    // Parallel to Disk::systems: writeDiskFile looks sizes up by the same index.
    std::vector<std::size_t> systems;
    std::size_t systemsDocument = 0;
    std::size_t multisoundsDocument = 0;
    std::size_t total = 0;
};

// Works from the inside out, since each document's size field comes before its content. A disk
// with an empty name and no systems or multisounds has 15 + 17 + 11 + 14 + 18 = 75 bytes of
// content, so total is 80.
Layout layoutOf(const Disk& disk)
{
    Layout layout;
    std::size_t systems = 0;
    for (const System& system : disk.systems) {
        layout.systems.push_back(systemSize(system));
        systems += documentElement(system.name, layout.systems.back());
    }
    layout.systemsDocument = document(systems);
    std::size_t multisounds = 0;
    for (const auto& multisound : disk.multisounds)
        multisounds += documentElement(multisound->name(), multisoundSize(*multisound));
    layout.multisoundsDocument = document(multisounds);
    bson::lengthField(disk.name.size() + 1);
    layout.total = document(stringElement("Type", "Disk") + stringElement("Version", "0.1") + stringElement("Name", disk.name)
                            + documentElement("Systems", layout.systemsDocument)
                            + documentElement("Multisounds", layout.multisoundsDocument));
    return layout;
}

// Turns elements into bytes for the sink, piece by piece. Each method must put out exactly the
// bytes its size function above counts, or the sizes already written ahead of it are wrong.
class Writer {
public:
    explicit Writer(const ByteSink& sink) : sink_(sink) {}

    void bytes(std::span<const std::uint8_t> data)
    {
        // The span lasts for this call alone, as int32 and byte pass local storage; a sink that
        // needs the bytes later must copy them.
        if (!data.empty())
            sink_(data);
    }
    void int32(std::size_t value)
    {
        // Cuts to 32 bits without a check, so sizes must have passed bson::lengthField first. The
        // shifts give little-endian order on any host: 80 goes out as 50 00 00 00.
        const auto v = static_cast<std::uint32_t>(value);
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                                   static_cast<std::uint8_t>(v >> 24)};
        bytes(b);
    }
    void byte(std::uint8_t b) { bytes({&b, 1}); }
    void head(std::uint8_t type, const std::string& key)
    {
        byte(type);
        bytes(keyBytes(key));
        byte(0);
    }
    void string(const std::string& key, const std::string& value)
    {
        head(BSONElementString::kType, key);
        // The stated length includes the closing 0x00: 5 for "Disk".
        int32(value.size() + 1);
        bytes({reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
        byte(0);
    }
    void binary(const std::string& key, const ByteVector& value)
    {
        head(BSONElementBinary::kType, key);
        // Unlike a string's, this length covers the data alone, not the subtype byte after it.
        int32(value.size());
        byte(BSONElementBinary::kSubtype);
        bytes(value);
    }
    void int32Element(const std::string& key, std::int32_t value)
    {
        head(BSONElementInt32::kType, key);
        // A negative value keeps its two's complement bits: -1 goes out as FF FF FF FF.
        int32(static_cast<std::uint32_t>(value));
    }

private:
    // A reference, so the sink must outlive the Writer.
    const ByteSink& sink_;
};

// Must keep the fields and order that programSize counts; a field added here has to be added there
// as well.
void writeProgram(Writer& w, const Program& program)
{
    w.int32(programSize(program));
    w.string("Name", program.name);
    w.binary("Params", program.params);
    w.byte(0);
}

// size is this system's entry in Layout; the sizes of the two inner arrays are worked out again
// here.
void writeSystem(Writer& w, const System& system, std::size_t size)
{
    w.int32(size);
    w.string("Name", system.name);
    w.head(BSONElementArray::kType, "ProgramParams");
    w.int32(programsSize(system));
    for (std::size_t i = 0; i < system.programs.size(); ++i) {
        w.head(BSONElementDocument::kType, std::to_string(i));
        writeProgram(w, system.programs[i]);
    }
    w.byte(0);
    w.head(BSONElementArray::kType, "MultisoundList");
    w.int32(listSize(system));
    for (std::size_t i = 0; i < system.multisoundList.size(); ++i) {
        const MultisoundListEntry& entry = system.multisoundList[i];
        w.head(BSONElementDocument::kType, std::to_string(i));
        w.int32(entrySize(entry));
        w.string("Name", entry.name);
        w.int32Element("Length", entry.length);
        w.byte(0);
    }
    // Ends "MultisoundList"; the next byte ends the system itself.
    w.byte(0);
    w.byte(0);
}

} // namespace

std::size_t diskFileSize(const Disk& disk)
{
    return layoutOf(disk).total;
}

void writeDiskFile(const Disk& disk, const ByteSink& sink)
{
    // The disk must not change from here to the last byte, as these sizes and the ones recomputed
    // on the way have to match what is written.
    const Layout layout = layoutOf(disk); // every size checked before the first byte
    Writer w(sink);
    w.int32(layout.total);
    w.string("Type", "Disk");
    w.string("Version", "0.1");
    w.string("Name", disk.name);
    // Keys of "Systems" and "Multisounds" are for a human reading the file; the reader ignores them.
    w.head(BSONElementDocument::kType, "Systems");
    w.int32(layout.systemsDocument);
    for (std::size_t s = 0; s < disk.systems.size(); ++s) {
        w.head(BSONElementDocument::kType, disk.systems[s].name);
        writeSystem(w, disk.systems[s], layout.systems[s]);
    }
    w.byte(0);
    w.head(BSONElementDocument::kType, "Multisounds");
    w.int32(layout.multisoundsDocument);
    for (const auto& multisound : disk.multisounds) {
        w.head(BSONElementDocument::kType, multisound->name());
        w.int32(multisoundSize(*multisound));
        w.binary("Params", multisound->params);
        // pcmData() has to give exactly pcmSize() bytes: the multisound's size, written just
        // above, and those of the documents around it were built on that number.
        w.binary("PCMData", multisound->pcmData());
        w.byte(0);
    }
    // Ends "Multisounds"; the last byte ends the top-level document and brings the output to
    // layout.total bytes.
    w.byte(0);
    w.byte(0);
}
