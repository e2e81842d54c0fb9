// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDriver.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {

// Its lifetime is what the shared state sees. While it exists, state_->input points at its
// receiver and answers can be delivered; the destructor clears that pointer under the mutex before
// the receiver goes, so send() cannot deliver to a dead object.
class ScriptedInput : public MidiInputConnection {
public:
    explicit ScriptedInput(std::shared_ptr<ScriptedDriver::State> state) : state_(std::move(state))
    {
        std::lock_guard lock(state_->mutex);
        state_->input = &receiver_;
        ++state_->inputsOpen;
    }
    ~ScriptedInput() override
    {
        std::lock_guard lock(state_->mutex);
        state_->input = nullptr;
        --state_->inputsOpen;
    }
    bool alive() const override
    {
        std::lock_guard lock(state_->mutex);
        return state_->aliveChecks < 0 || state_->aliveChecks-- > 0;
    }

private:
    std::shared_ptr<ScriptedDriver::State> state_;
};

class ScriptedOutput : public MidiOutputConnection {
public:
    explicit ScriptedOutput(std::shared_ptr<ScriptedDriver::State> state) : state_(std::move(state))
    {
        std::lock_guard lock(state_->mutex);
        ++state_->outputsOpen;
    }
    ~ScriptedOutput() override
    {
        std::lock_guard lock(state_->mutex);
        --state_->outputsOpen;
    }

    bool send(const std::uint8_t* data, std::size_t size) override
    {
        // Held for the whole call, responder included. A responder must therefore not lock
        // state_->mutex itself: std::mutex is not recursive.
        std::lock_guard lock(state_->mutex);
        if (state_->failSends)
            return false;
        const Bytes request(data, data + size);
        // Logged before the responder runs, so the request is in the log even when no answer
        // follows. A send refused through failSends leaves no entry.
        state_->sent.push_back(request);
        // With no input open the responder is not even called.
        if (state_->responder && state_->input != nullptr)
            for (const auto& piece : state_->responder(request))
                state_->input->deliver(piece);
        return true;
    }
    bool waitSent(Clock::time_point until) override
    {
        {
            // This lock ends with the inner block, so the sleep below does not keep other threads
            // from the state.
            std::lock_guard lock(state_->mutex);
            if (state_->failAfterSend)
                return false;
            if (!state_->neverSent)
                return true;
        }
        // Uses up the caller's whole wait, as a message that never leaves would.
        std::this_thread::sleep_until(until);
        return false;
    }
    bool sendFailed() override
    {
        std::lock_guard lock(state_->mutex);
        return state_->failAfterSend;
    }
    int close() override { return state_->closeError; }

private:
    std::shared_ptr<ScriptedDriver::State> state_;
};

} // namespace

std::unique_ptr<MidiInputConnection> ScriptedDriver::openInput(std::size_t)
{
    if (state_->failInputOpen)
        throw MidiOpenError(state_->inputOpenFailure);
    return std::make_unique<ScriptedInput>(state_);
}

std::unique_ptr<MidiOutputConnection> ScriptedDriver::openOutput(std::size_t)
{
    if (state_->failOutputOpen)
        throw MidiOpenError(state_->outputOpenFailure);
    return std::make_unique<ScriptedOutput>(state_);
}

std::string errorOf(const std::function<void()>& action)
{
    // Only std::runtime_error and its subclasses become text; another exception type passes
    // through to the test.
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

Bytes frame(std::uint8_t channel, std::uint8_t function, const Bytes& data)
{
    // Six bytes surround the data: five in front and the closing F7. Channel 9 gives 0x39 as the
    // third byte; the channel must stay within 0 to 15 to leave the high digit at 3.
    Bytes message(data.size() + 6);
    message[0] = 0xF0;
    message[1] = 0x42;
    message[2] = static_cast<std::uint8_t>(0x30 + channel);
    message[3] = 0x0B;
    message[4] = function;
    std::copy(data.begin(), data.end(), message.begin() + 5);
    message.back() = 0xF7;
    return message;
}

Bytes ack(std::uint8_t code, std::uint8_t channel)
{
    // No data, so the result is six bytes: ack(0x23) gives F0 42 30 0B 23 F7.
    return frame(channel, code);
}
