// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiPorts.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

// Sends one long message at a time to an opened output and waits for it to go. Opening by name
// looks through the listed devices first and tries an unlisted one only when none matches. An open
// port ignores further opens until close succeeds, and sending on a closed one returns false. A
// send hands the bytes to the connection, then waits in short steps for success, failure or the
// deadline.
constexpr std::size_t kMaxMessageSize = 0x10000;
constexpr int kPollStepMs = 50;

} // namespace

std::string outputCloseErrorText(int code)
{
    switch (code) {
    case 5: return "The specified device handle is invalid.";
    case 7: return "The system is unable to load mapper string description. (Memory error)";
    case 65: return "Buffers are still in the queue.";
    default: return "Unknown.";
    }
}

MidiOutPort::MidiOutPort(MidiDrivers& drivers) : drivers_(drivers) {}

// A port still open when destroyed is closed without a reset.
MidiOutPort::~MidiOutPort() = default;

void MidiOutPort::openByName(const std::string& name)
{
    const auto names = drivers_.outputNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) {
        openByIndex(static_cast<std::size_t>(found - names.begin()));
        return;
    }
    if (open_)
        return;
    std::unique_ptr<MidiOutputConnection> connection;
    try {
        connection = drivers_.openUnlistedOutput(name);
    } catch (const MidiOpenError& e) {
        throw std::runtime_error(openErrorMessage(e));
    }
    if (!connection)
        throw std::runtime_error("MIDI Output device not found.");
    connection_ = std::move(connection);
    open_ = true;
}

void MidiOutPort::openByIndex(std::size_t id)
{
    if (open_)
        return; // an open output stays on its device
    if (id >= drivers_.outputNames().size())
        throw std::runtime_error("The MIDI Output index parameter is out of range.");
    try {
        connection_ = drivers_.openOutput(id);
    } catch (const MidiOpenError& e) {
        throw std::runtime_error(openErrorMessage(e));
    }
    open_ = true;
}

void MidiOutPort::close()
{
    if (!open_)
        return;
    // The output is silenced before it is released. An error in either step throws with the port
    // still open and its connection kept, so close can be called again.
    const int resetCode = connection_->reset();
    if (resetCode == 5)
        throw std::runtime_error("Invalid handle to MidiOutReset.");
    if (resetCode != 0)
        throw std::runtime_error("Unknown MidiOutReset error.");
    const int closeCode = connection_->close();
    if (closeCode != 0)
        throw std::runtime_error("MIDI Out Close error:" + outputCloseErrorText(closeCode));
    connection_.reset();
    open_ = false;
}

bool MidiOutPort::sendSysex(const std::uint8_t* bytes, std::size_t length, std::size_t available)
{
    if (!open_)
        return false;
    // An empty message counts as sent without reaching the connection.
    if (length == 0)
        return true;
    if (length > kMaxMessageSize || length > available)
        return false;
    if (!connection_->send(bytes, length))
        return false;
    // Twice the wire time at 0.32 ms a byte, but at least 7 s: 1000 bytes give 640 ms and so wait
    // 7000, while 20000 bytes give 12800.
    const int timeout = std::max(7000, static_cast<int>(static_cast<float>(length) * 0.32f * 2.0f));
    // Steps of at most 50 ms up to a deadline on the clock: counting the steps instead would end
    // early wherever a wait returns a little before its time (as under Wine).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    bool done = false;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // The failure check follows each wait, so a message the backend has given up on ends the
        // loop after the current step rather than at the deadline.
        done = connection_->waitSent(std::min(deadline, now + std::chrono::milliseconds(kPollStepMs)));
        if (done || connection_->sendFailed() || std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return done;
}
