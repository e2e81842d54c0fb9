// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class MidiIoDevice;

// One line for the user while a transfer goes on: a reply that was asked for again, and why
// ("Asked the DSS-1 again for program 3 (try 2 of 3): no reply came."). Called on the thread
// of the transfer; the command line prints it after "warning: ", the app adds it to the
// progress window.
using TransferNotice = std::function<void(const std::string&)>;

// The Korg DSS-1's System Exclusive message set over an opened device, on one MIDI channel.
// Each operation is one exchange (two for writeProgram); payloads travel untouched.
//
// Every reply is checked against its request before it is taken: its function, its channel,
// its length and closing F7, the multisound number or sample addresses it carries, and every
// checksum it has. A reply that fails, or does not come, is asked for again (a refused or
// unacknowledged dump is sent again: the instrument stores the same bytes in the same place),
// kTries times in all, after what is still arriving of the last one has gone by; each new try
// is told to `notice`. When the last try fails too, the operation throws its own message (a
// reply on another channel: channelMismatchMessage). A request whose own bytes come back, a
// MIDI Thru loop, ends at once with kThruLoopMessage, in identify as in every other operation.
class Dss1Protocol {
public:
    using Bytes = std::vector<std::uint8_t>;

    Dss1Protocol() = default;
    Dss1Protocol(MidiIoDevice* onDevice, std::uint8_t onChannel, TransferNotice onNotice = {})
        : device(onDevice), channel(onChannel), notice(std::move(onNotice))
    {
    }

    MidiIoDevice* device = nullptr;
    std::uint8_t channel = 0; // the DSS-1's MIDI channel minus one, 0-15
    TransferNotice notice;    // may be empty: then retries are made without a word
    // How long the input must have been quiet before a request is made again (and after a
    // retry that succeeded), so that a late or duplicate answer of an earlier try goes by unread.
    // A DSS-1 sends a message's bytes back to back, 0.32 ms apart.
    std::chrono::milliseconds settle{30};

    static constexpr int kTries = 3;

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

inline constexpr const char* kThruLoopMessage =
    "The computer's own MIDI messages came back to its MIDI input: a MIDI Thru loop. Connect the DSS-1's MIDI OUT "
    "to the computer's MIDI input, and make sure that no MIDI Thru sends the computer's output back to its input.";

// A DSS-1 that answers on another channel than the one set (both 1-16).
std::string channelMismatchMessage(int answered, int set);

// Before a transfer: the identify exchange. Throws noAnswer when no DSS-1 answers, and a message
// naming both channels when it answers on another channel than protocol.channel: it would ignore
// every request that follows.
void requireDss1OnChannel(Dss1Protocol& protocol, const std::string& noAnswer);

// Checksum of a message's data bytes: their sum, low seven bits.
std::uint8_t dss1Checksum(const std::uint8_t* data, std::size_t size);

// (atol(text) - 1) & 0x0F: the channel index of a "midichannel" setting ("16" and "" give 15).
std::uint8_t channelIndexFromSetting(const std::string& midichannel);
