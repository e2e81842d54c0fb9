// SPDX-License-Identifier: GPL-3.0-or-later
// The DSS-1's side of its SysEx message set: requests answered, dumps judged and stored.
#include "Dss1Emulator.h"

#include "SplitValue.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kKorg = 0x42;
constexpr std::uint8_t kDss1 = 0x0B;

enum Function : std::uint8_t {
    ProgramRequest = 0x10,
    WriteRequest = 0x11,
    TransferStart = 0x13,
    PcmRequest = 0x14,
    MultisoundRequest = 0x15,
    MultisoundListRequest = 0x16,
    ProgramNameListRequest = 0x17,
    WriteCompleted = 0x21,
    WriteError = 0x22,
    DataLoadCompleted = 0x23,
    DataLoadError = 0x24,
    ProgramDump = 0x40,
    ParameterChange = 0x41,
    PcmDump = 0x43,
    MultisoundDump = 0x44,
    MultisoundList = 0x45,
    ProgramNameList = 0x46,
};

// Low 7 bits of the sum of the data bytes from offset 5 up to the byte before the checksum (at size - 2).
std::uint8_t checksumOf(const ByteVector& m)
{
    unsigned sum = 0;
    for (std::size_t i = 5; i + 2 < m.size(); ++i)
        sum += m[i];
    return static_cast<std::uint8_t>(sum & 0x7F);
}

bool checksumFits(const ByteVector& m)
{
    return m.size() >= 7 && m[m.size() - 2] == checksumOf(m);
}

// Closes a reply built after its header: the checksum over its data bytes, then F7.
void closeWithChecksum(ByteVector& m)
{
    m.push_back(0); // placeholder so that checksumOf sees the data bytes only
    m.push_back(0xF7);
    m[m.size() - 2] = checksumOf(m);
}

} // namespace

ByteVector Dss1Emulator::header(std::uint8_t function) const
{
    return {0xF0, kKorg, static_cast<std::uint8_t>(0x30 | channel_), kDss1, function};
}

ByteVector Dss1Emulator::ack(std::uint8_t code) const
{
    ByteVector m = header(code);
    m.push_back(0xF7);
    return m;
}

ByteVector Dss1Emulator::handleMessage(const ByteVector& m, bool overflowed)
{
    if (m == ByteVector{0xF0, kKorg, 0x40, 0xF7}) {
        if (faults_.noIdentityAnswer)
            return {};
        return {0xF0, kKorg, static_cast<std::uint8_t>(0x30 | channel_), kDss1, 0xF7};
    }
    if (m.size() < 6 || m[1] != kKorg || (m[2] & 0xF0) != 0x30 || m[3] != kDss1)
        return {}; // another manufacturer, model or message format
    // The transfer start comes on channel 1 whatever the instrument's channel; it asks for nothing.
    if (m[4] == TransferStart || (m[2] & 0x0F) != channel_)
        return {};

    const std::size_t size = m.size();
    switch (m[4]) {
    case ProgramRequest:
        return size == 7 && m[5] < kProgramCount ? programDump(m[5]) : ByteVector{};
    case WriteRequest:
        if (size != 7)
            return {};
        if (faults_.writeError || m[5] >= kProgramCount)
            return ack(WriteError);
        memory_.programs[m[5]] = memory_.outputBuffer;
        memoryChanged();
        return ack(WriteCompleted);
    case PcmRequest:
        return size == 18 ? pcmDump(m) : ByteVector{};
    case MultisoundRequest:
        return size == 7 ? multisoundDump(m[5]) : ByteVector{};
    case MultisoundListRequest:
        return size == 6 ? multisoundListDump() : ByteVector{};
    case ProgramNameListRequest:
        return size == 6 ? programNameList() : ByteVector{};
    case ParameterChange:
        if (size == 8 && m[5] < Program::kParamsSize)
            memory_.outputBuffer.params[m[5]] = m[6];
        return {};
    case ProgramDump:
    case PcmDump:
    case MultisoundDump:
    case MultisoundList:
        ++dumpsReceived_;
        if (faults_.dataLoadErrorOnDump.strikes(dumpsReceived_))
            return ack(DataLoadError);
        if (!storeDump(m, overflowed))
            return ack(DataLoadError);
        if (m[4] != ProgramDump) // a program dump goes into the output buffer only
            memoryChanged();
        return ack(DataLoadCompleted);
    default:
        return {};
    }
}

ByteVector Dss1Emulator::programDump(std::uint8_t number) const
{
    // 80 parameter bytes, neither name nor checksum: 86 bytes in all.
    ByteVector m = header(ProgramDump);
    const auto& params = memory_.programs[number].params;
    m.insert(m.end(), params.begin(), params.end());
    m.push_back(0xF7);
    return m;
}

ByteVector Dss1Emulator::programNameList() const
{
    // 32 names of 8 bytes, no checksum: 262 bytes in all.
    ByteVector m = header(ProgramNameList);
    for (const auto& program : memory_.programs)
        m.insert(m.end(), program.name.begin(), program.name.end());
    m.push_back(0xF7);
    return m;
}

ByteVector Dss1Emulator::multisoundListDump()
{
    ByteVector m = header(MultisoundList);
    m.push_back(static_cast<std::uint8_t>(memory_.list.size()));
    for (const auto& entry : memory_.list)
        m.insert(m.end(), entry.begin(), entry.end());
    closeWithChecksum(m);
    if (faults_.damagedListData.strikes(++listRepliesSent_))
        m[m.size() - 3] ^= 0x01; // the last data byte (the count of an empty list)
    return m;
}

ByteVector Dss1Emulator::multisoundDump(std::uint8_t number)
{
    if (number >= kMaxMultisounds || !memory_.blocks[number])
        return ack(DataLoadError);
    ByteVector block = *memory_.blocks[number];
    if (faults_.anotherBlock.strikes(++blockRequests_)) {
        // The next multisound it holds, or this block under the next number when it holds no other.
        std::size_t other = number;
        for (std::size_t step = 1; step < kMaxMultisounds && other == number; ++step)
            if (memory_.blocks[(number + step) % kMaxMultisounds])
                other = (number + step) % kMaxMultisounds;
        if (other != number)
            block = *memory_.blocks[other];
        else
            block[0] = static_cast<std::uint8_t>((number + 1) % kMaxMultisounds);
    }
    ByteVector m = header(MultisoundDump);
    m.insert(m.end(), block.begin(), block.end());
    closeWithChecksum(m);
    if (faults_.damagedBlockData.strikes(++blockRepliesSent_))
        m[m.size() - 3] ^= 0x01; // the last byte of its last sound record
    return m;
}

ByteVector Dss1Emulator::pcmDump(const ByteVector& request)
{
    auto start = static_cast<std::size_t>(readSplitValue(request.data() + 5));
    auto end = static_cast<std::size_t>(readSplitValue(request.data() + 11));
    if (start > end || end > kWaveWords)
        return ack(DataLoadError);
    ++pcmRepliesSent_;
    if (faults_.wrongSampleAddresses.strikes(pcmRepliesSent_)) {
        // One word on, or one word back where the memory ends.
        const bool back = end == kWaveWords && start > 0;
        start = back ? start - 1 : start + 1;
        end = back ? end - 1 : std::min<std::size_t>(end + 1, kWaveWords);
    }
    ByteVector m = header(PcmDump);
    m.resize(m.size() + 12);
    writeSplitValue(m.data() + 5, static_cast<int>(start));
    writeSplitValue(m.data() + 11, static_cast<int>(end));
    m.insert(m.end(), memory_.wave.begin() + static_cast<std::ptrdiff_t>(2 * start),
             memory_.wave.begin() + static_cast<std::ptrdiff_t>(2 * end));
    closeWithChecksum(m);
    if (faults_.wrongChecksumInPcmReply.strikes(pcmRepliesSent_))
        m[m.size() - 2] ^= 0x01; // still a 7-bit byte, but not the sum
    return m;
}

bool Dss1Emulator::storeDump(const ByteVector& m, bool overflowed)
{
    if (overflowed)
        return false; // longer than any dump that fits the instrument
    switch (m[4]) {
    case ProgramDump:
        return storeProgram(m);
    case MultisoundList:
        return storeMultisoundList(m);
    case MultisoundDump:
        return storeMultisound(m);
    default:
        return storePcm(m);
    }
}

bool Dss1Emulator::storeProgram(const ByteVector& m)
{
    // 80 parameter bytes and 8 name bytes, no checksum; it goes into the output buffer only.
    if (m.size() != 5 + Program::kParamsSize + Program::kNameLength + 1)
        return false;
    const auto params = m.begin() + 5;
    const auto name = params + Program::kParamsSize;
    memory_.outputBuffer.params.assign(params, name);
    memory_.outputBuffer.name.assign(name, name + Program::kNameLength);
    return true;
}

bool Dss1Emulator::storeMultisoundList(const ByteVector& m)
{
    const std::size_t count = m[5];
    if (count > kMaxMultisounds || m.size() != 8 + 14 * count || !checksumFits(m))
        return false;
    memory_.list.assign(count, {});
    for (std::size_t k = 0; k < count; ++k)
        std::copy_n(m.begin() + static_cast<std::ptrdiff_t>(6 + 14 * k), 14, memory_.list[k].begin());
    for (std::size_t k = count; k < kMaxMultisounds; ++k)
        memory_.blocks[k].reset(); // the multisounds beyond the new list are gone from the System
    return true;
}

bool Dss1Emulator::storeMultisound(const ByteVector& m)
{
    if (m.size() < 7 + 17 || !checksumFits(m))
        return false;
    const std::size_t sounds = m[5 + 15] & 0x3F;
    const std::uint8_t number = m[5];
    if (sounds > kMaxSounds || number >= kMaxMultisounds || m.size() != 7 + 17 + 36 * sounds)
        return false;
    memory_.blocks[number] = ByteVector(m.begin() + 5, m.end() - 2);
    return true;
}

bool Dss1Emulator::storePcm(const ByteVector& m)
{
    if (m.size() < 19 || !checksumFits(m))
        return false;
    const auto start = static_cast<std::size_t>(readSplitValue(m.data() + 5));
    const auto end = static_cast<std::size_t>(readSplitValue(m.data() + 11));
    if (start > end || end > kWaveWords || m.size() != 19 + 2 * (end - start))
        return false;
    std::copy(m.begin() + 17, m.end() - 2, memory_.wave.begin() + static_cast<std::ptrdiff_t>(2 * start));
    if (++pcmDumpsStored_ == faults_.wrongByteStoredFromPcmDump && end > start)
        memory_.wave[2 * start] ^= 0x01; // still a 7-bit byte, but not the one sent
    return true;
}
