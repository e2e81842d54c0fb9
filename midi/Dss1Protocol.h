// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class MidiIoDevice;

// The Korg DSS-1's System Exclusive message set over an opened device, on one MIDI channel.
// Each operation is one exchange (two for writeProgram); payloads travel untouched.
class Dss1Protocol {
public:
    using Bytes = std::vector<std::uint8_t>;

    MidiIoDevice* device = nullptr;
    std::uint8_t channel = 0; // the DSS-1's MIDI channel minus one, 0-15

    // Largest number of list entries, and of sounds in a multisound, that the replies hold.
    static constexpr std::uint8_t kMaxMultisounds = 16;
    static constexpr std::uint8_t kMaxSounds = 16;

    bool identify();
    // The identify exchange, and the channel index (0-15) that the answer F0 42 3n 0B F7 carries:
    // the channel the DSS-1 listens on. None when no DSS-1 answered.
    std::optional<std::uint8_t> identifyChannel();
    void sendTransferStart();
    std::vector<std::string> requestProgramNames();
    Bytes requestProgram(std::uint8_t number);
    void writeProgram(std::uint8_t number, const std::string& name, const Bytes& params);
    Bytes requestMultisoundList();
    void dumpMultisoundList(std::uint8_t count, const Bytes& bytes);
    Bytes requestMultisound(std::uint8_t number);
    void dumpMultisound(const Bytes& params);
    void requestPcm(int startAddress, int words, Bytes& destination, std::size_t byteOffset);
    void dumpPcm(int startAddress, int words, const Bytes& source, std::size_t byteOffset);
    // Program change to program 1 on the DSS-1's channel.
    void selectFirstProgram();
};

// Before a transfer: the identify exchange. Throws noAnswer when no DSS-1 answers, and a message
// naming both channels when it answers on another channel than protocol.channel: it would ignore
// every request that follows.
void requireDss1OnChannel(Dss1Protocol& protocol, const std::string& noAnswer);

// Checksum of a message's data bytes: their sum, low seven bits.
std::uint8_t dss1Checksum(const std::uint8_t* data, std::size_t size);

// (atol(text) - 1) & 0x0F: the channel index of a "midichannel" setting ("16" and "" give 15).
std::uint8_t channelIndexFromSetting(const std::string& midichannel);
