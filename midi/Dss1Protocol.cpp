// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dss1Protocol.h"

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

bool acknowledged(const Transaction& t, std::uint8_t code)
{
    return t.done && t.received == 6 && t.reply[4] == code;
}

// A dump and its six-byte acknowledgement.
void dump(MidiIoDevice& device, Bytes message, std::uint8_t ack, const char* failure)
{
    Transaction t;
    t.request = std::move(message);
    t.reply.assign(6, 0);
    device.transact(t);
    if (!acknowledged(t, ack))
        throw std::runtime_error(failure);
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
    if (t.received != 5 || t.reply[1] != kKorg || t.reply[3] != kDss1)
        return std::nullopt;
    return static_cast<std::uint8_t>(t.reply[2] & 0x0F);
}

void requireDss1OnChannel(Dss1Protocol& protocol, const std::string& noAnswer)
{
    const std::optional<std::uint8_t> answered = protocol.identifyChannel();
    if (!answered)
        throw std::runtime_error(noAnswer);
    if (*answered != protocol.channel) {
        const std::string theirs = std::to_string(*answered + 1), ours = std::to_string(protocol.channel + 1);
        throw std::runtime_error("The DSS-1 answered on MIDI channel " + theirs + ", not on channel " + ours
                                 + " as set. Set the channel to " + theirs + ", or set the DSS-1 to channel " + ours + ".");
    }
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
    t.reply.assign(262, 0); // header, 32 names of 8 bytes, F7
    device->transact(t);
    if (!t.done || t.received != 262)
        throw std::runtime_error("Receive error.");
    std::vector<std::string> names;
    for (std::size_t k = 0; k < 32; ++k)
        names.emplace_back(t.reply.begin() + 5 + 8 * k, t.reply.begin() + 13 + 8 * k);
    return names;
}

Bytes Dss1Protocol::requestProgram(std::uint8_t number)
{
    Transaction t;
    t.request = numberedRequest(channel, 0x10, number);
    t.reply.assign(86, 0); // header, 80 parameter bytes, F7
    device->transact(t);
    if (!t.done || t.received != 86)
        throw std::runtime_error("Program read failed.");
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

    Transaction t;
    t.request = std::move(first);
    t.reply.assign(6, 0);
    device->transact(t);
    if (!acknowledged(t, kDataLoadCompleted))
        throw std::runtime_error("Program read failed.");
    // The dump went into the output buffer; the write request stores it as the program.
    t.request = numberedRequest(channel, 0x11, number);
    device->transact(t);
    if (!acknowledged(t, kWriteCompleted))
        throw std::runtime_error("Program read failed.");
}

Bytes Dss1Protocol::requestMultisoundList()
{
    Transaction t;
    t.request = shortRequest(channel, 0x16);
    t.reply.assign(232, 0); // header, count, 16 entries of 14 bytes, checksum, F7
    device->transact(t);
    if (!t.done || t.received < 8)
        throw std::runtime_error("Receive error.");
    const std::size_t count = t.reply[5];
    if (count > kMaxMultisounds)
        throw std::runtime_error("Receive error: the DSS-1 reported " + std::to_string(count)
                                 + " multisounds, more than the 16 it can hold.");
    // The entries it announces, their checksum and F7 must all have come: the bytes of a reply
    // cut short would read as zeros and as its closing bytes, a made-up entry taken as real.
    if (static_cast<std::size_t>(t.received) < 8 + 14 * count)
        throw std::runtime_error("Receive error.");
    return Bytes(t.reply.begin() + 5, t.reply.begin() + 6 + 14 * count);
}

void Dss1Protocol::dumpMultisoundList(std::uint8_t count, const Bytes& bytes)
{
    const std::size_t size = 1 + 14 * static_cast<std::size_t>(count);
    if (bytes.size() < size)
        throw std::runtime_error("The multisound list to send is shorter than its count.");
    Bytes message = header(channel, 0x45);
    message.insert(message.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    closeWithChecksum(message);
    dump(*device, std::move(message), kDataLoadCompleted, "Program read failed.");
}

Bytes Dss1Protocol::requestMultisound(std::uint8_t number)
{
    Transaction t;
    t.request = numberedRequest(channel, 0x15, number);
    t.reply.assign(600, 0); // header, 17-byte block head, 16 sounds of 36 bytes, checksum, F7
    device->transact(t);
    if (!t.done || t.received < 24)
        throw std::runtime_error("Multisound read failed.");
    const std::size_t sounds = t.reply[20] & 0x3F;
    if (sounds > kMaxSounds)
        throw std::runtime_error("Multisound read failed: the DSS-1 reported " + std::to_string(sounds)
                                 + " sounds in one multisound, more than the 16 it can hold.");
    // Likewise the whole block of the sounds it announces, with its checksum and F7.
    if (static_cast<std::size_t>(t.received) < 24 + 36 * sounds)
        throw std::runtime_error("Multisound read failed.");
    return Bytes(t.reply.begin() + 5, t.reply.begin() + 22 + 36 * sounds);
}

void Dss1Protocol::dumpMultisound(const Bytes& params)
{
    Bytes message = header(channel, 0x44);
    message.insert(message.end(), params.begin(), params.end());
    closeWithChecksum(message);
    dump(*device, std::move(message), kDataLoadCompleted, "Program read failed.");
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
    const std::size_t length = dataSize + kPcmFrame;
    t.reply.assign(length, 0);
    device->transact(t);

    // Judged over the whole expected length whatever arrived: bytes that did not come are zero,
    // so a reply one byte short has F7 where its checksum should be, which no 7-bit sum equals.
    unsigned sum = 0;
    std::uint8_t any = 0;
    for (std::size_t i = 5; i + 2 < length; ++i) {
        sum += t.reply[i];
        any |= t.reply[i];
    }
    if ((sum & 0x7F) != t.reply[length - 2])
        throw std::runtime_error("Received data checksum failed.");
    if (any & 0x80)
        throw std::runtime_error("Invalid data received.");
    // A reply that ended before its data (an identity answer, a status byte at offset 2) leaves
    // zeros throughout, which match a zero checksum: it must not pass as sample data. So the
    // reply must be the sample-data dump of this channel, whole, closed by its F7.
    const Bytes expectedHeader = header(channel, 0x43);
    if (t.received != static_cast<std::int32_t>(length) || t.reply[length - 1] != kEnd
        || !std::equal(expectedHeader.begin(), expectedHeader.end(), t.reply.begin()))
        throw std::runtime_error("Received data checksum failed.");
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
    dump(*device, std::move(message), kDataLoadCompleted, "PCM data send failed.");
}

void Dss1Protocol::selectFirstProgram()
{
    Transaction t;
    t.request = {static_cast<std::uint8_t>(0xC0 + (channel & 0x0F)), 0x00};
    device->write(t);
}
