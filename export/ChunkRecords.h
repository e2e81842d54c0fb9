// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Chunk.h"

#include <cstdint>
#include <string>
#include <vector>

// The SoundFont 2 record layouts, little-endian; names are 20-byte fields filled up with zero bytes.

struct PresetHeaderRecord { // 38 bytes
    std::string name;
    std::uint16_t preset = 0;
    std::uint16_t bank = 0;
    // Position in the pbag list of the preset's first bag; its bags run up to the bagIndex of the
    // next preset record.
    std::uint16_t bagIndex = 0;
    std::uint32_t library = 0;
    std::uint32_t genre = 0;
    std::uint32_t morphology = 0;
};

// A bag holds only where its generators and modulators start. Their end is the start given by the
// following bag, so the order of the records matters.
struct BagRecord { // 4 bytes
    std::uint16_t generatorIndex = 0;
    std::uint16_t modulatorIndex = 0;
};

struct GeneratorRecord { // 4 bytes
    std::uint16_t generator = 0; // the SoundFont generator number (the record's operator)
    // A key range from 36 to 60 is stored as 36 | 60 << 8 = 15396.
    std::uint16_t amount = 0;    // signed or unsigned value, or low key | high key << 8 for ranges
};

struct ModulatorRecord { // 10 bytes
    std::uint16_t sourceOperator = 0;
    std::uint16_t destinationOperator = 0;
    std::int16_t amount = 0;
    std::uint16_t amountSourceOperator = 0;
    std::uint16_t transformOperator = 0;
};

struct InstrumentRecord { // 22 bytes
    std::string name;
    // Counts into the ibag list, not the pbag list that presets use.
    std::uint16_t bagIndex = 0;
};

struct SampleHeaderRecord { // 46 bytes
    std::string name;
    // This and the next three positions count sample points from the start of the whole sample
    // data; the loop points are not relative to start.
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    std::uint32_t sampleRate = 0;
    // A MIDI key number; pitchCorrection is in cents and may be negative.
    std::uint8_t originalPitch = 0;
    std::int8_t pitchCorrection = 0;
    std::uint16_t sampleLink = 0;
    std::uint16_t sampleType = 0;
};

// Names longer than the 20-byte field are cut to 20 characters, with no terminator.
constexpr std::size_t kRecordNameLength = 20;

// The overloads write field by field, because the structs hold a std::string and so cannot be
// copied to the file as raw memory. ChunkRecordArray picks one by its record type.
void writeRecord(std::ostream& out, const PresetHeaderRecord& record);
void writeRecord(std::ostream& out, const BagRecord& record);
void writeRecord(std::ostream& out, const GeneratorRecord& record);
void writeRecord(std::ostream& out, const ModulatorRecord& record);
void writeRecord(std::ostream& out, const InstrumentRecord& record);
void writeRecord(std::ostream& out, const SampleHeaderRecord& record);

// One implementation for every chunk that is a plain array of fixed-size records.
template <typename Record, std::uint32_t RecordBytes>
class ChunkRecordArray : public Chunk {
public:
    // Exactly these records are written. The closing record that SoundFont lists end with is an
    // ordinary entry which has to be added like the others.
    std::vector<Record> records;

    explicit ChunkRecordArray(const std::string& identifier) : Chunk(identifier) {}
    // RecordBytes must equal what writeRecord emits for the type, or the sizes of this chunk and
    // of every list around it come out wrong. Three bags give 8 + 4 * 3 = 20 bytes; no records
    // give a bare 8-byte header. The record sizes in use are all even, so no padding byte is
    // needed.
    std::uint32_t totalSize() const override { return 8 + RecordBytes * static_cast<std::uint32_t>(records.size()); }
    void write(std::ostream& out) const override
    {
        writeHeader(out);
        for (const Record& record : records)
            writeRecord(out, record);
    }
};

using ChunkBagRecords = ChunkRecordArray<BagRecord, 4>;
using ChunkGeneratorRecords = ChunkRecordArray<GeneratorRecord, 4>;
using ChunkModulatorRecords = ChunkRecordArray<ModulatorRecord, 10>;

class Chunk_phdr : public ChunkRecordArray<PresetHeaderRecord, 38> {
public:
    Chunk_phdr() : ChunkRecordArray("phdr") {}
    std::size_t addPreset(const std::string& name, std::uint16_t bagIndex);
};

class Chunk_pbag : public ChunkBagRecords {
public:
    Chunk_pbag() : ChunkBagRecords("pbag") {}
    std::size_t addBag(std::uint16_t generatorIndex);
};

class Chunk_pmod : public ChunkModulatorRecords {
public:
    Chunk_pmod() : ChunkModulatorRecords("pmod") {}
};

class Chunk_pgen : public ChunkGeneratorRecords {
public:
    Chunk_pgen() : ChunkGeneratorRecords("pgen") {}
};

class Chunk_inst : public ChunkRecordArray<InstrumentRecord, 22> {
public:
    Chunk_inst() : ChunkRecordArray("inst") {}
};

class Chunk_ibag : public ChunkBagRecords {
public:
    Chunk_ibag() : ChunkBagRecords("ibag") {}
    // Unlike the preset version, this one takes a modulator index as well, so instrument bags can
    // refer to their own entries in imod.
    std::size_t addBag(std::uint16_t generatorIndex, std::uint16_t modulatorIndex);
};

class Chunk_imod : public ChunkModulatorRecords {
public:
    Chunk_imod() : ChunkModulatorRecords("imod") {}
};

class Chunk_igen : public ChunkGeneratorRecords {
public:
    Chunk_igen() : ChunkGeneratorRecords("igen") {}
};

// Has no add helper: sample headers go straight into the public records vector.
class Chunk_shdr : public ChunkRecordArray<SampleHeaderRecord, 46> {
public:
    Chunk_shdr() : ChunkRecordArray("shdr") {}
};
