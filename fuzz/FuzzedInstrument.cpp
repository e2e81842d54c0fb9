// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzedInstrument.h"

#include <algorithm>

// Plays a caller's byte array as an instrument's answers: a send on the output cuts the next piece
// from the Stream and delivers it to the receiver that the input registered there. The driver and
// its connections share one Stream, so the read position carries over when a connection is opened
// again. The bytes are not copied and must outlive the driver and its connections.
struct FuzzedInstrumentDriver::Stream {
    const std::uint8_t* next;
    const std::uint8_t* end;
    SysexReceiver* input = nullptr;
};

namespace {

using Stream = FuzzedInstrumentDriver::Stream;

class FuzzedInput : public MidiInputConnection {
public:
    // The destructor clears this pointer again, so a send after the input has closed finds null,
    // not a receiver that is gone.
    explicit FuzzedInput(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) { stream_->input = &receiver_; }
    ~FuzzedInput() override { stream_->input = nullptr; }
    bool alive() const override { return stream_->next != stream_->end; }

private:
    std::shared_ptr<Stream> stream_;
};

class FuzzedOutput : public MidiOutputConnection {
public:
    explicit FuzzedOutput(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) {}

    bool send(const std::uint8_t*, std::size_t) override
    {
        SysexReceiver* input = stream_->input;
        if (input == nullptr || !input->waiting())
            return true; // no answer awaited: the instrument says nothing
        // With F0 42 F7 F0 01 left, this send delivers three bytes and the next one the last two.
        // With nothing left the piece is empty, and the reset below still hands the buffer back.
        const std::uint8_t* pieceEnd = std::find(stream_->next, stream_->end, std::uint8_t{0xF7});
        if (pieceEnd != stream_->end)
            ++pieceEnd;
        input->deliver(stream_->next, static_cast<std::size_t>(pieceEnd - stream_->next));
        stream_->next = pieceEnd;
        if (input->waiting())
            input->reset(); // handed back with what came
        return true;
    }
    bool waitSent(Clock::time_point) override { return true; }

private:
    std::shared_ptr<Stream> stream_;
};

} // namespace

FuzzedInstrumentDriver::FuzzedInstrumentDriver(const std::uint8_t* data, std::size_t size)
    : stream_(std::make_shared<Stream>(Stream{data, data + size}))
{
}

std::unique_ptr<MidiInputConnection> FuzzedInstrumentDriver::openInput(std::size_t)
{
    return std::make_unique<FuzzedInput>(stream_);
}

std::unique_ptr<MidiOutputConnection> FuzzedInstrumentDriver::openOutput(std::size_t)
{
    return std::make_unique<FuzzedOutput>(stream_);
}

bool playsBackReplyByReply(const std::vector<std::vector<std::uint8_t>>& replies)
{
    return std::all_of(replies.begin(), replies.end(), [](const std::vector<std::uint8_t>& reply) {
        return !reply.empty() && std::count(reply.begin(), reply.end(), std::uint8_t{0xF7}) == 1;
    });
}
