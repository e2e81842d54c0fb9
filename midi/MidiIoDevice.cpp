// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiIoDevice.h"

#include <algorithm>
#include <stdexcept>

MidiIoDevice::MidiIoDevice(MidiDrivers& drivers)
    : input_(std::make_unique<MidiInPort>(drivers)), output_(std::make_unique<MidiOutPort>(drivers))
{
}

MidiIoDevice::~MidiIoDevice()
{
    if (input_->isOpen() && output_->isOpen()) {
        input_->close();
        try {
            output_->close();
        } catch (const std::exception&) {
            // Nobody is left to tell; the output is let go of below regardless.
        }
    }
    output_.reset();
    input_.reset();
}

void MidiIoDevice::open(std::string inputName, std::string outputName)
{
    input_->openByName(inputName);
    try {
        output_->openByName(outputName);
    } catch (...) {
        input_->close();
        throw;
    }
}

std::int32_t MidiIoDevice::transact(Transaction& t)
{
    std::lock_guard lock(ioLock_);
    t.done = false;
    if (t.reply.empty())
        throw std::runtime_error("Read buffer length is zero.");
    if (static_cast<std::size_t>(t.startIndex) + 1 > t.reply.size())
        throw std::runtime_error("startIndex is past end of buffer.");
    input_->start(static_cast<std::uint32_t>(std::min<std::size_t>(t.reply.size(), 0xFFFFFFFFu)));
    try {
        // A request that the backend refused, or that did not go out in time, gets no answer:
        // say so at once rather than wait out the reply's time-out and call it a read error.
        if (!output_->sendSysex(t.request.data(), t.request.size(), t.request.size()))
            throw std::runtime_error("Error writing to device.");
        std::int32_t count = 0;
        if (!input_->read(t.reply, t.startIndex, count))
            throw MidiReplyTimeout();
        t.received = count;
        t.done = true;
    } catch (...) {
        input_->stop();
        throw;
    }
    input_->stop();
    return t.received;
}

void MidiIoDevice::write(Transaction& t)
{
    std::lock_guard lock(ioLock_);
    t.done = false;
    if (!output_->sendSysex(t.request.data(), t.request.size(), t.request.size()))
        throw std::runtime_error("Error writing to device.");
    t.done = true;
}

void MidiIoDevice::flushInput(std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
{
    std::lock_guard lock(ioLock_);
    input_->waitQuiet(quiet, limit);
}
