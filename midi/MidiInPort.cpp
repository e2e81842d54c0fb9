// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiPorts.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>

namespace {

// The largest System Exclusive buffer a port takes, as with the platform's own MIDI service.
constexpr std::uint32_t kMaxBufferSize = 0x10000;
// The port polls its buffer in steps of this length; a time-out is counted in these steps.
constexpr int kPollStepMs = 50;

} // namespace

std::string openErrorText(MidiOpenFailure failure)
{
    switch (failure) {
    case MidiOpenFailure::badDeviceId: return "The specified device identifier is out of range.";
    case MidiOpenFailure::allocated: return "The specified resource is already allocated.";
    case MidiOpenFailure::noMemory: return "The system is unable to allocate or lock memory.";
    case MidiOpenFailure::invalidFlag: return "The flags specified by dwFlags are invalid.";
    case MidiOpenFailure::invalidParameter: return "The specified pointer or structure is invalid.";
    default: return "Unknown error.";
    }
}

std::string openErrorMessage(const MidiOpenError& error)
{
    std::string message = "Error when opening MIDI Input: " + openErrorText(error.code);
    if (!error.reason.empty())
        message += "\n" + error.reason;
    return message;
}

MidiInPort::MidiInPort(MidiDrivers& drivers) : drivers_(drivers) {}

MidiInPort::~MidiInPort()
{
    close();
}

void MidiInPort::openByName(const std::string& name)
{
    const auto names = drivers_.inputNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) {
        openByIndex(static_cast<std::size_t>(found - names.begin()));
        return;
    }
    close();
    std::unique_ptr<MidiInputConnection> connection;
    try {
        connection = drivers_.openUnlistedInput(name);
    } catch (const MidiOpenError& e) {
        throw std::runtime_error(openErrorMessage(e));
    }
    if (!connection)
        throw std::runtime_error("Midi Input device not found.");
    attach(std::move(connection));
}

void MidiInPort::openByIndex(std::size_t id)
{
    close();
    if (id >= drivers_.inputNames().size())
        throw std::runtime_error("The MIDI Input index parameter is out of range.");
    try {
        attach(drivers_.openInput(id));
    } catch (const MidiOpenError& e) {
        throw std::runtime_error(openErrorMessage(e));
    }
}

void MidiInPort::attach(std::unique_ptr<MidiInputConnection> connection)
{
    connection_ = std::move(connection);
    open_ = true;
}

void MidiInPort::close()
{
    if (!open_)
        return;
    stop();
    connection_.reset();
    open_ = false;
}

void MidiInPort::start(std::uint32_t size)
{
    if (!open_)
        throw std::runtime_error("Device not open.");
    if (size > kMaxBufferSize)
        throw std::runtime_error("Parameter is out of range.");
    if (started_)
        return;
    std::unique_ptr<SysexInBuffer> buffer;
    try {
        buffer = std::make_unique<SysexInBuffer>(size);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("Error preparing MIDI In header.");
    }
    if (!connection_->alive())
        throw std::runtime_error("Error adding MIDI In buffer.");
    connection_->receiver().addBuffer(buffer.get());
    buffers_.push_back(std::move(buffer));
    if (!connection_->alive()) {
        releaseBuffers(); // not started yet: stop would leave the buffer queued
        throw std::runtime_error("Error starting MIDI In recording.");
    }
    connection_->receiver().start();
    started_ = true;
}

bool MidiInPort::read(std::vector<std::uint8_t>& reply, std::uint32_t startIndex, std::int32_t& count)
{
    if (!open_ || !started_ || buffers_.empty())
        return false;
    if (static_cast<std::size_t>(startIndex) + 1 > reply.size())
        return false;
    count = 0;
    SysexInBuffer& buffer = *buffers_.front();
    auto& receiver = connection_->receiver();

    // 0.32 ms is the time one byte takes on a MIDI cable; twice a full buffer's time, at least 5 s.
    const int timeout = std::max(5000, static_cast<int>(static_cast<float>(buffer.size) * 0.32f * 2.0f));
    // The wait keeps the 50 ms polling steps of the time-out, but wakes as soon as the buffer is
    // handed back rather than at the end of the step; the time-out is a deadline on the clock, so
    // waits that return a little early (as under Wine) do not shorten it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    bool done = receiver.isDone(buffer);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        const auto now = std::chrono::steady_clock::now();
        done = receiver.waitDone(buffer, std::min(deadline, now + std::chrono::milliseconds(kPollStepMs)));
    }
    if (!done)
        return false;

    const std::uint32_t k = receiver.recorded(buffer);
    if (reply.size() < static_cast<std::size_t>(startIndex) + k)
        reply.resize(static_cast<std::size_t>(startIndex) + k);
    std::copy(buffer.data.begin(), buffer.data.begin() + k, reply.begin() + startIndex);
    count = static_cast<std::int32_t>(k);
    return true;
}

void MidiInPort::stop()
{
    if (!open_ || !started_)
        return;
    releaseBuffers();
    started_ = false;
}

bool MidiInPort::waitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
{
    if (!open_ || started_)
        return false; // between exchanges only: a queued buffer would take what it is waiting out
    return connection_->receiver().waitQuiet(quiet, std::chrono::steady_clock::now() + limit);
}

void MidiInPort::releaseBuffers()
{
    connection_->receiver().reset();
    buffers_.clear();
}
