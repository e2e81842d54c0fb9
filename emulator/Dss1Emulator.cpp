// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dss1Emulator.h"

#include "DemoSystem.h"

#include <algorithm>
#include <array>

namespace {

// Real-time bytes mixed into replies: every one of them, so that a reader proves it drops them all.
constexpr std::array<std::uint8_t, 8> kRealTimeBytes = {0xF8, 0xFE, 0xFA, 0xFC, 0xFB, 0xFF, 0xF9, 0xFD};

} // namespace

Dss1Emulator::Dss1Emulator(std::uint8_t channel) : channel_(static_cast<std::uint8_t>(channel & 0x0F))
{
    load(makeDemoSystem());
}

std::vector<std::uint8_t> Dss1Emulator::receive(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(mutex_);
    ByteVector out;
    for (std::size_t i = 0; i < size; ++i)
        feed(data[i], out);
    return out;
}

void Dss1Emulator::feed(std::uint8_t byte, ByteVector& out)
{
    if (byte >= 0xF8)
        return; // real-time bytes may come anywhere, even inside a SysEx message, and mean nothing here
    if (byte == 0xF0) {
        message_.assign(1, 0xF0); // a new F0 drops a message left unfinished
        inSysEx_ = true;
        overflowed_ = false;
        runningStatus_ = 0;
        return;
    }
    if (byte == 0xF7) {
        if (inSysEx_) {
            message_.push_back(0xF7);
            inSysEx_ = false;
            completeMessage(out);
        }
        return;
    }
    if (byte >= 0x80) {
        // Any other status byte ends a SysEx message unfinished; the message is dropped.
        inSysEx_ = false;
        message_.clear();
        runningStatus_ = byte < 0xF0 ? byte : 0;
        return;
    }
    if (!inSysEx_) {
        if (!silent())
            channelByte(byte);
        return;
    }
    if (message_.size() + 1 < kMaxMessageSize)
        message_.push_back(byte);
    else
        overflowed_ = true; // no valid message is this long; its head is kept to answer it
}

void Dss1Emulator::channelByte(std::uint8_t byte)
{
    // Only the program change matters (the librarian ends a send with one); running status applies.
    if (runningStatus_ == (0xC0 | channel_) && byte < kProgramCount)
        memory_.outputBuffer = memory_.programs[byte];
}

bool Dss1Emulator::silent() const
{
    return faults_.noAnswer || (faults_.silentAfterMessage > 0 && messagesReceived_ > faults_.silentAfterMessage);
}

void Dss1Emulator::completeMessage(ByteVector& out)
{
    ++messagesReceived_;
    ++totalMessages_;
    log_.emplace_back(message_.begin(), message_.begin() + static_cast<std::ptrdiff_t>(std::min(message_.size(), kLoggedBytes)));
    if (log_.size() > kLoggedMessages)
        log_.pop_front();
    ByteVector message;
    message.swap(message_);
    if (!silent()) {
        const bool echoed = faults_.echo.strikes(messagesReceived_);
        const bool identity = message == ByteVector{0xF0, 0x42, 0x40, 0xF7};
        ByteVector reply = handleMessage(message, overflowed_);
        if (echoed)
            emit(message, out); // the instrument takes it in, but what comes back is the message itself
        else if (!reply.empty()) {
            if (!identity)
                spoilReply(reply);
            emit(std::move(reply), out);
        }
    }
    overflowed_ = false;
}

void Dss1Emulator::spoilReply(ByteVector& reply)
{
    ++repliesSent_;
    if (faults_.wrongChannel.strikes(repliesSent_))
        reply[2] = static_cast<std::uint8_t>(0x30 | ((channel_ + 1) & 0x0F));
    if (faults_.wrongFunction.strikes(repliesSent_) && reply.size() > 5)
        reply[4] ^= 0x01;
    if (faults_.cutInHalf.strikes(repliesSent_)) {
        reply.resize(reply.size() / 2);
        reply.push_back(0xF7);
    }
}

void Dss1Emulator::emit(ByteVector reply, ByteVector& out)
{
    if (reply.empty())
        return;
    if (faults_.cutRepliesShort)
        reply.resize(reply.size() > kCutShortBytes ? reply.size() - kCutShortBytes : 1);
    if (!faults_.realTimeNoise) {
        out.insert(out.end(), reply.begin(), reply.end());
        return;
    }
    auto noise = [&] { out.push_back(kRealTimeBytes[noiseIndex_++ % kRealTimeBytes.size()]); };
    noise();
    for (std::size_t i = 0; i < reply.size(); ++i) {
        out.push_back(reply[i]);
        if (i % 5 == 4)
            noise();
    }
    noise();
}

void Dss1Emulator::setFaults(const EmulatorFaults& faults)
{
    std::lock_guard lock(mutex_);
    faults_ = faults;
    messagesReceived_ = 0;
    dumpsReceived_ = 0;
    pcmDumpsStored_ = 0;
    pcmRepliesSent_ = 0;
    listRepliesSent_ = 0;
    blockRepliesSent_ = 0;
    blockRequests_ = 0;
    repliesSent_ = 0;
    noiseIndex_ = 0;
}

void Dss1Emulator::setChangeListener(std::function<void()> listener)
{
    std::lock_guard lock(mutex_);
    changeListener_ = std::move(listener);
}

void Dss1Emulator::memoryChanged() const
{
    if (changeListener_)
        changeListener_();
}

EmulatorFaults Dss1Emulator::faults() const
{
    std::lock_guard lock(mutex_);
    return faults_;
}

std::uint64_t Dss1Emulator::messagesReceived() const
{
    std::lock_guard lock(mutex_);
    return totalMessages_;
}

std::vector<ByteVector> Dss1Emulator::receivedLog() const
{
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}

void Dss1Emulator::clearReceivedLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

void Dss1Emulator::resetToDemo()
{
    load(makeDemoSystem());
}
