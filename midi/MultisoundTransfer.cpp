// SPDX-License-Identifier: GPL-3.0-or-later
// Moving one multisound's block and sample data, in chunks of at most 2000 words.
#include "Multisound.h"

#include "Dss1Protocol.h"

#include <algorithm>

namespace {

constexpr int kChunkWords = 2000;

// Steps through the sample data chunk by chunk, reporting before each chunk and after the last.
template <typename MoveChunk>
bool moveSampleData(const Multisound& multisound, int address, const ProgressCallback& progress, MoveChunk moveChunk)
{
    const int length = multisound.lengthInWords();
    const std::string message = "Multisound: " + multisound.name();
    const auto units = [&](int remaining) { return static_cast<std::uint32_t>(2 * (length - remaining)); };
    int remaining = length;
    std::size_t offset = 0;
    bool result = true;
    while (remaining > 0) {
        const int words = std::min(remaining, kChunkWords);
        if (progress) {
            result = progress(message, units(remaining), static_cast<std::uint32_t>(2 * length), false);
            if (!result)
                break;
        }
        moveChunk(address, words, offset);
        address += words;
        remaining -= words;
        offset += 2 * static_cast<std::size_t>(words);
    }
    if (progress && result)
        result = progress(message, units(remaining), static_cast<std::uint32_t>(2 * length), true);
    return result;
}

} // namespace

bool Multisound::receive(Dss1Protocol& protocol, std::uint8_t number, int startAddress, ProgressCallback progress)
{
    params = protocol.requestMultisound(number);
    setPcmData(ByteVector(2 * static_cast<std::size_t>(lengthInWords()), 0));
    return moveSampleData(*this, startAddress, progress, [&](int address, int words, std::size_t offset) {
        protocol.requestPcm(address, words, pcm_, offset);
    });
}

bool Multisound::send(Dss1Protocol& protocol, std::uint8_t number, int startAddress, ProgressCallback progress)
{
    params.at(0) = number; // the multisound takes its position in this System as its number
    protocol.dumpMultisound(params);
    return moveSampleData(*this, startAddress, progress, [&](int address, int words, std::size_t offset) {
        protocol.dumpPcm(address, words, pcmData(), offset);
    });
}
