// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dss1Protocol.h"

#include "Dss1ProtocolReplies.h"
#include "MidiIoDevice.h"
#include "SplitValue.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

using Bytes = Dss1Protocol::Bytes;

constexpr std::uint8_t kSysex = 0xF0;
constexpr std::uint8_t kEnd = 0xF7;
constexpr std::uint8_t kKorg = 0x42;
constexpr std::uint8_t kDss1 = 0x0B;
constexpr std::uint8_t kDataLoadCompleted = 0x23; // "#"
constexpr std::uint8_t kWriteCompleted = 0x21;    // "!"

// Sample-data replies: header (5), two split addresses (12), 2 bytes a word, checksum, F7.
constexpr std::size_t kPcmFrame = 19;
constexpr std::size_t kPcmDataOffset = 17;

Bytes header(std::uint8_t channel, std::uint8_t function)
{
    return {kSysex, kKorg, static_cast<std::uint8_t>(0x30 + (channel & 0x0F)), kDss1, function};
}

Bytes shortRequest(std::uint8_t channel, std::uint8_t function)
{
    Bytes request = header(channel, function);
    request.push_back(kEnd);
    return request;
}

Bytes numberedRequest(std::uint8_t channel, std::uint8_t function, std::uint8_t number)
{
    Bytes request = header(channel, function);
    request.push_back(number);
    request.push_back(kEnd);
    return request;
}

// Appends the checksum over everything after the function code, then F7.
void closeWithChecksum(Bytes& message)
{
    message.push_back(dss1Checksum(message.data() + 5, message.size() - 5));
    message.push_back(kEnd);
}

void appendSplitValue(Bytes& message, int value)
{
    std::uint8_t split[6];
    writeSplitValue(split, value);
    message.insert(message.end(), split, split + 6);
}

// A message and its six-byte acknowledgement `ack`, sent again while the acknowledgement fails.
void dumpChecked(Dss1Protocol& protocol, Bytes message, const std::string& what, std::uint8_t ack,
                 const std::string& failure)
{
    Transaction t;
    t.request = std::move(message);
    const std::uint8_t channel = protocol.channel;
    exchangeChecked(protocol, t, {what, true, 6},
                    [&](const Transaction& r) { return frameProblem(r, channel, ack, 6, failure); });
}

std::string programLabel(std::uint8_t number)
{
    return "program " + std::to_string(number + 1);
}

std::string multisoundLabel(std::uint8_t number)
{
    return "the parameters of multisound " + std::to_string(number + 1);
}

std::string wordsLabel(int startAddress, int words)
{
    return "the sample data of words " + std::to_string(startAddress) + "-" + std::to_string(startAddress + words - 1);
}

void checkPcmRange(int startAddress, int words)
{
    // Addresses travel as 19-bit split values: anything beyond would wrap round silently.
    if (startAddress < 0 || words < 0 || startAddress + words > kMaxSplitValue)
        throw std::runtime_error("The sample address is beyond the DSS-1's wave memory.");
}

} // namespace

std::uint8_t dss1Checksum(const std::uint8_t* data, std::size_t size)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += data[i];
    return static_cast<std::uint8_t>(sum & 0x7F);
}

std::uint8_t channelIndexFromSetting(const std::string& midichannel)
{
    // strtol reads as atol does but saturates instead of overflowing; the subtraction is done
    // unsigned so that even a saturated negative value wraps as atol's arithmetic would.
    const auto channel = static_cast<unsigned long>(std::strtol(midichannel.c_str(), nullptr, 10));
    return static_cast<std::uint8_t>((channel - 1u) & 0x0Fu);
}

bool Dss1Protocol::identify()
{
    return identifyChannel().has_value();
}

std::optional<std::uint8_t> Dss1Protocol::identifyChannel()
{
    if (!device->inputOpen() || !device->outputOpen())
        throw std::runtime_error("The MIDI input or output device is not open.");
    Transaction t;
    t.request = {kSysex, kKorg, 0x40, kEnd}; // the same on every channel
    t.reply.assign(20, 0);
    try {
        device->transact(t);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    if (isEcho(t))
        throw std::runtime_error(kThruLoopMessage);
    if (t.received != 5 || t.reply[1] != kKorg || t.reply[3] != kDss1)
        return std::nullopt;
    return static_cast<std::uint8_t>(t.reply[2] & 0x0F);
}

void requireDss1OnChannel(Dss1Protocol& protocol, const std::string& noAnswer)
{
    const std::optional<std::uint8_t> answered = protocol.identifyChannel();
    if (!answered)
        throw std::runtime_error(noAnswer);
    if (*answered != protocol.channel)
        throw std::runtime_error(channelMismatchMessage(*answered + 1, protocol.channel + 1));
}

void Dss1Protocol::sendTransferStart()
{
    Transaction t;
    t.request = shortRequest(0, 0x13); // always sent on channel 1
    device->write(t);
}

std::vector<std::string> Dss1Protocol::requestProgramNames()
{
    Transaction t;
    t.request = shortRequest(channel, 0x17);
    // Header, 32 names of 8 bytes, F7; no checksum.
    exchangeChecked(*this, t, {"the program name list", false, 262},
                    [&](const Transaction& r) { return frameProblem(r, channel, 0x46, 262, "Receive error."); });
    std::vector<std::string> names;
    for (std::size_t k = 0; k < 32; ++k)
        names.emplace_back(t.reply.begin() + 5 + 8 * k, t.reply.begin() + 13 + 8 * k);
    return names;
}

Bytes Dss1Protocol::requestProgram(std::uint8_t number)
{
    Transaction t;
    t.request = numberedRequest(channel, 0x10, number);
    // Header, 80 parameter bytes, F7; neither number nor checksum to check.
    exchangeChecked(*this, t, {programLabel(number), false, 86},
                    [&](const Transaction& r) { return frameProblem(r, channel, 0x40, 86, "Program read failed."); });
    return Bytes(t.reply.begin() + 5, t.reply.begin() + 85);
}

void Dss1Protocol::writeProgram(std::uint8_t number, const std::string& name, const Bytes& params)
{
    // The instrument takes exactly 80 parameter bytes and 8 name bytes: a shorter block is filled
    // with zeros and a shorter name with spaces.
    Bytes first = header(channel, 0x40);
    for (std::size_t i = 0; i < 80; ++i)
        first.push_back(i < params.size() ? params[i] : 0);
    for (std::size_t i = 0; i < 8; ++i)
        first.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ');
    first.push_back(kEnd);
    dumpChecked(*this, std::move(first), programLabel(number), kDataLoadCompleted, "Program read failed.");
    // The dump went into the output buffer; the write request stores it as the program. Sent
    // again, it stores the same buffer again.
    dumpChecked(*this, numberedRequest(channel, 0x11, number), "the write request of " + programLabel(number),
                kWriteCompleted, "Program read failed.");
}

Bytes Dss1Protocol::requestMultisoundList()
{
    Transaction t;
    t.request = shortRequest(channel, 0x16);
    // Header, count, up to 16 entries of 14 bytes, checksum, F7.
    exchangeChecked(*this, t, {"the multisound list", false, 232}, [&](const Transaction& r) -> std::optional<SpoiledReply> {
        if (auto problem = headerProblem(r, channel, 0x45, "Receive error."))
            return problem;
        if (r.received < 8)
            return SpoiledReply{"Receive error.", "it came cut short"};
        const std::size_t count = r.reply[5];
        if (count > kMaxMultisounds)
            return SpoiledReply{"Receive error: the DSS-1 reported " + std::to_string(count)
                                    + " multisounds, more than the 16 it can hold.",
                                "it named " + std::to_string(count) + " multisounds"};
        // The entries it announces, their checksum and F7 must all have come: the bytes of a
        // reply cut short would read as zeros and as its closing bytes, a made-up entry.
        if (auto problem = lengthProblem(r, 8 + 14 * count, "Receive error."))
            return problem;
        return checksumProblem(r, 8 + 14 * count, "Receive error.");
    });
    return Bytes(t.reply.begin() + 5, t.reply.begin() + 6 + 14 * t.reply[5]);
}

void Dss1Protocol::dumpMultisoundList(std::uint8_t count, const Bytes& bytes)
{
    const std::size_t size = 1 + 14 * static_cast<std::size_t>(count);
    if (bytes.size() < size)
        throw std::runtime_error("The multisound list to send is shorter than its count.");
    Bytes message = header(channel, 0x45);
    message.insert(message.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    closeWithChecksum(message);
    dumpChecked(*this, std::move(message), "the multisound list", kDataLoadCompleted, "Program read failed.");
}

Bytes Dss1Protocol::requestMultisound(std::uint8_t number)
{
    Transaction t;
    t.request = numberedRequest(channel, 0x15, number);
    // Header, 17-byte block head, up to 16 sounds of 36 bytes, checksum, F7.
    const char* const failure = "Multisound read failed.";
    exchangeChecked(*this, t, {multisoundLabel(number), false, 600}, [&](const Transaction& r) -> std::optional<SpoiledReply> {
        if (auto problem = headerProblem(r, channel, 0x44, failure))
            return problem;
        if (r.received < 24)
            return SpoiledReply{failure, "it came cut short"};
        const std::size_t sounds = r.reply[20] & 0x3F; // offset 15 of the block
        if (sounds > kMaxSounds)
            return SpoiledReply{"Multisound read failed: the DSS-1 reported " + std::to_string(sounds)
                                    + " sounds in one multisound, more than the 16 it can hold.",
                                "it named " + std::to_string(sounds) + " sounds"};
        const std::size_t length = 24 + 36 * sounds;
        if (auto problem = lengthProblem(r, length, failure))
            return problem;
        if (auto problem = checksumProblem(r, length, failure))
            return problem;
        // Block byte 0 is the multisound's number: the block of another one is not this one.
        if (r.reply[5] != number)
            return SpoiledReply{failure, "it was the block of multisound " + std::to_string(r.reply[5] + 1)};
        return std::nullopt;
    });
    return Bytes(t.reply.begin() + 5, t.reply.begin() + 22 + 36 * (t.reply[20] & 0x3F));
}

void Dss1Protocol::dumpMultisound(const Bytes& params)
{
    Bytes message = header(channel, 0x44);
    message.insert(message.end(), params.begin(), params.end());
    closeWithChecksum(message);
    dumpChecked(*this, std::move(message), multisoundLabel(params.empty() ? 0 : params[0]), kDataLoadCompleted,
                "Program read failed.");
}

void Dss1Protocol::requestPcm(int startAddress, int words, Bytes& destination, std::size_t byteOffset)
{
    checkPcmRange(startAddress, words);
    const std::size_t dataSize = 2 * static_cast<std::size_t>(words);
    if (byteOffset + dataSize > destination.size())
        throw std::runtime_error("The sample data does not fit where it was to be received.");
    Transaction t;
    t.request = header(channel, 0x14);
    appendSplitValue(t.request, startAddress);
    appendSplitValue(t.request, startAddress + words);
    t.request.push_back(kEnd);
    // Header (5), the two six-byte addresses (12), 2 bytes a word, checksum, F7. Whatever is
    // wrong with it but its channel and a byte with bit 7 set, the transfer ends with the
    // checksum message when no try brings it whole.
    const std::size_t length = dataSize + kPcmFrame;
    const char* const failure = "Received data checksum failed.";
    exchangeChecked(*this, t, {wordsLabel(startAddress, words), false, length},
                    [&](const Transaction& r) -> std::optional<SpoiledReply> {
                        if (auto problem = frameProblem(r, channel, 0x43, length, failure))
                            return problem;
                        if (auto problem = checksumProblem(r, length, failure))
                            return problem;
                        const int from = readSplitValue(r.reply.data() + 5), to = readSplitValue(r.reply.data() + 11);
                        if (from != startAddress || to != startAddress + words)
                            return SpoiledReply{failure, "it carried words " + std::to_string(from) + "-"
                                                             + std::to_string(to - 1)};
                        for (std::size_t i = 5; i + 1 < length; ++i)
                            if (r.reply[i] & 0x80)
                                return SpoiledReply{"Invalid data received.", "it held a byte that is not data"};
                        return std::nullopt;
                    });
    std::copy(t.reply.begin() + kPcmDataOffset, t.reply.begin() + static_cast<std::ptrdiff_t>(kPcmDataOffset + dataSize),
              destination.begin() + static_cast<std::ptrdiff_t>(byteOffset));
}

void Dss1Protocol::dumpPcm(int startAddress, int words, const Bytes& source, std::size_t byteOffset)
{
    checkPcmRange(startAddress, words);
    const std::size_t dataSize = 2 * static_cast<std::size_t>(words);
    if (byteOffset + dataSize > source.size())
        throw std::runtime_error("The multisound's sample data is shorter than its length.");
    Bytes message = header(channel, 0x43);
    appendSplitValue(message, startAddress);
    appendSplitValue(message, startAddress + words);
    message.insert(message.end(), source.begin() + static_cast<std::ptrdiff_t>(byteOffset),
                   source.begin() + static_cast<std::ptrdiff_t>(byteOffset + dataSize));
    closeWithChecksum(message);
    dumpChecked(*this, std::move(message), wordsLabel(startAddress, words), kDataLoadCompleted, "PCM data send failed.");
}

void Dss1Protocol::selectFirstProgram()
{
    Transaction t;
    t.request = {static_cast<std::uint8_t>(0xC0 + (channel & 0x0F)), 0x00};
    device->write(t);
}
