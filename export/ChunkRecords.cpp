// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChunkRecords.h"

#include "LittleEndian.h"

#include <ostream>

using namespace littleEndian;

void writeRecord(std::ostream& out, const PresetHeaderRecord& record)
{
    // The field widths add up to 20 + 3 * 2 + 3 * 4 = 38, the record size given to Chunk_phdr.
    // Adding or resizing a field means changing both.
    putText(out, record.name, kRecordNameLength);
    put16(out, record.preset);
    put16(out, record.bank);
    put16(out, record.bagIndex);
    put32(out, record.library);
    put32(out, record.genre);
    put32(out, record.morphology);
}

void writeRecord(std::ostream& out, const BagRecord& record)
{
    put16(out, record.generatorIndex);
    put16(out, record.modulatorIndex);
}

void writeRecord(std::ostream& out, const GeneratorRecord& record)
{
    put16(out, record.generator);
    put16(out, record.amount);
}

void writeRecord(std::ostream& out, const ModulatorRecord& record)
{
    put16(out, record.sourceOperator);
    put16(out, record.destinationOperator);
    // The cast keeps the two's complement bits: -1 is written as FF FF.
    put16(out, static_cast<std::uint16_t>(record.amount));
    put16(out, record.amountSourceOperator);
    put16(out, record.transformOperator);
}

void writeRecord(std::ostream& out, const InstrumentRecord& record)
{
    putText(out, record.name, kRecordNameLength);
    put16(out, record.bagIndex);
}

void writeRecord(std::ostream& out, const SampleHeaderRecord& record)
{
    putText(out, record.name, kRecordNameLength);
    put32(out, record.start);
    put32(out, record.end);
    put32(out, record.loopStart);
    put32(out, record.loopEnd);
    put32(out, record.sampleRate);
    // The two pitch fields take one byte each, which brings the record to 20 + 5 * 4 + 2 + 2 * 2 =
    // 46 bytes.
    out.put(static_cast<char>(record.originalPitch));
    out.put(static_cast<char>(record.pitchCorrection));
    put16(out, record.sampleLink);
    put16(out, record.sampleType);
}

// Preset and bank number stay 0; the returned index lets the caller set them through records
// afterwards. The index remains valid as long as nothing is inserted or removed before it.
std::size_t Chunk_phdr::addPreset(const std::string& name, std::uint16_t bagIndex)
{
    PresetHeaderRecord record;
    record.name = name;
    record.bagIndex = bagIndex;
    records.push_back(record);
    return records.size() - 1;
}

std::size_t Chunk_pbag::addBag(std::uint16_t generatorIndex)
{
    // Preset bags get modulator index 0, so every bag added this way refers to the start of the
    // modulator list.
    records.push_back({generatorIndex, 0});
    return records.size() - 1;
}

std::size_t Chunk_ibag::addBag(std::uint16_t generatorIndex, std::uint16_t modulatorIndex)
{
    // Indices are stored as given, without a check against the generator or modulator lists.
    records.push_back({generatorIndex, modulatorIndex});
    return records.size() - 1;
}
