// SPDX-License-Identifier: GPL-3.0-or-later
#include "EmulatorMidiDriver.h"

// The cable between the host's ports and the instrument. Replies go to the receiver of the one
// input open on the instrument, if any.
class EmulatorMidiDriver::Link {
public:
    // Both lambdas capture this, so a Link has to stay where it was built; it is held by
    // shared_ptr and never moved.
    Link(std::shared_ptr<Dss1Emulator> emulator, Use use)
        : emulator_(std::move(emulator)), use_(std::move(use)),
          fromInstrument_([this](const std::vector<std::uint8_t>& bytes) { toListener(bytes); },
                          [this] { return emulator_->throttled(); }),
          toInstrument_(
              [this](const std::vector<std::uint8_t>& bytes) {
                  // The reply is pushed from inside the sink of the other direction, so
                  // fromInstrument_ has to be alive whenever this sink runs.
                  const auto reply = emulator_->receive(bytes);
                  if (!reply.empty())
                      fromInstrument_.push(reply);
              },
              [this] { return emulator_->throttled(); })
    {
    }

    // Claims or frees the single receiver slot. Null frees it and always succeeds; a second
    // receiver is refused with false and the first one stays attached.
    bool listen(SysexReceiver* receiver)
    {
        std::lock_guard lock(mutex_);
        if (listener_ != nullptr && receiver != nullptr)
            return false;
        listener_ = receiver;
        return true;
    }

    // Counts the open ports; the first to open takes the instrument into use, the last to close
    // lets go of it.
    void portOpened()
    {
        std::lock_guard lock(useMutex_);
        // The count goes up only after begin has returned, so a begin that throws leaves it at 0
        // and the next open tries again. A port opening meanwhile waits on the mutex until begin
        // is done.
        if (openPorts_ == 0 && use_.begin)
            use_.begin();
        ++openPorts_;
    }
    void portClosed()
    {
        std::lock_guard lock(useMutex_);
        // With input and output both open the count is 2: closing one leaves 1 and nothing runs,
        // closing the other reaches 0 and calls end.
        if (--openPorts_ == 0 && use_.end)
            use_.end();
    }

    BytePacer& toInstrument() { return toInstrument_; }
    BytePacer& fromInstrument() { return fromInstrument_; }

private:
    void toListener(const std::vector<std::uint8_t>& bytes)
    {
        // Held during the delivery itself, so listen(nullptr) cannot return while the receiver is
        // still being used. The mutex is not recursive: deliver must not call back into listen.
        std::lock_guard lock(mutex_);
        if (listener_ != nullptr)
            listener_->deliver(bytes);
    }

    std::shared_ptr<Dss1Emulator> emulator_;
    Use use_;
    // Separate from mutex_, so a slow begin or end does not hold up deliveries.
    std::mutex useMutex_;
    int openPorts_ = 0;
    std::mutex mutex_;
    SysexReceiver* listener_ = nullptr;
    // Declared in this order so that the direction into the instrument, whose sink feeds the
    // other direction, stops first.
    BytePacer fromInstrument_;
    BytePacer toInstrument_;
};

namespace {

class EmulatorInput : public MidiInputConnection {
public:
    explicit EmulatorInput(std::shared_ptr<EmulatorMidiDriver::Link> link) : link_(std::move(link))
    {
        // The slot is claimed before the port is counted, so a refused second input never touches
        // the use count.
        if (!link_->listen(&receiver_))
            throw MidiOpenError(MidiOpenFailure::allocated);
        try {
            link_->portOpened();
        } catch (...) {
            // The destructor does not run when a constructor throws; without this the slot would
            // stay taken and later inputs would be refused.
            link_->listen(nullptr);
            throw;
        }
    }
    ~EmulatorInput() override
    {
        // Detach first: once this returns, no delivery can reach the receiver that is about to be
        // destroyed.
        link_->listen(nullptr);
        link_->portClosed();
    }

private:
    std::shared_ptr<EmulatorMidiDriver::Link> link_;
};

class EmulatorOutput : public MidiOutputConnection {
public:
    explicit EmulatorOutput(std::shared_ptr<EmulatorMidiDriver::Link> link) : link_(std::move(link))
    {
        // If this throws, the object never existed and its destructor does not run, so no
        // unmatched portClosed follows.
        link_->portOpened();
    }
    ~EmulatorOutput() override { link_->portClosed(); }

    bool send(const std::uint8_t* data, std::size_t size) override
    {
        // Only the latest ticket is kept, so waitSent waits on the most recent send.
        ticket_ = link_->toInstrument().push(data, size);
        return true;
    }
    bool waitSent(Clock::time_point until) override { return link_->toInstrument().waitDelivered(ticket_, until); }

private:
    std::shared_ptr<EmulatorMidiDriver::Link> link_;
    std::uint64_t ticket_ = 0;
};

} // namespace

// The link is built from the member emulator_, since the parameter has already been moved from;
// this relies on emulator_ being declared before link_.
EmulatorMidiDriver::EmulatorMidiDriver(std::shared_ptr<Dss1Emulator> emulator, Use use)
    : emulator_(std::move(emulator)), link_(std::make_shared<Link>(emulator_, std::move(use)))
{
}

EmulatorMidiDriver::~EmulatorMidiDriver() = default;

std::unique_ptr<MidiInputConnection> EmulatorMidiDriver::openInput(std::size_t index)
{
    if (index != 0)
        throw MidiOpenError(MidiOpenFailure::badDeviceId);
    // The connection takes its own share of the link, so the link outlives the driver while a port
    // is open.
    return std::make_unique<EmulatorInput>(link_);
}

std::unique_ptr<MidiOutputConnection> EmulatorMidiDriver::openOutput(std::size_t index)
{
    if (index != 0)
        throw MidiOpenError(MidiOpenFailure::badDeviceId);
    return std::make_unique<EmulatorOutput>(link_);
}

std::uint64_t EmulatorMidiDriver::bytesToInstrument() const
{
    return link_->toInstrument().delivered();
}

std::uint64_t EmulatorMidiDriver::bytesFromInstrument() const
{
    return link_->fromInstrument().delivered();
}

std::vector<std::unique_ptr<MidiDriver>> emulatorBackend(std::shared_ptr<Dss1Emulator> emulator,
                                                         EmulatorMidiDriver::Use use)
{
    std::vector<std::unique_ptr<MidiDriver>> backends;
    // Pushed rather than listed in braces, because an initializer list would have to copy the
    // unique_ptr.
    backends.push_back(std::make_unique<EmulatorMidiDriver>(std::move(emulator), std::move(use)));
    return backends;
}
