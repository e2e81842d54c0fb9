// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiPortLayer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A MIDI backend for tests: one input "Scripted In" and one output "Scripted Out". Every message
// sent is logged; the responder's answer to it (any bytes, in any number of pieces) arrives at
// the open input at once.
class ScriptedDriver : public MidiDriver {
public:
    using Responder = std::function<std::vector<Bytes>(const Bytes& request)>;

    struct State {
        std::mutex mutex;
        std::vector<Bytes> sent;
        Responder responder;
        SysexReceiver* input = nullptr;
        int inputsOpen = 0;
        int outputsOpen = 0;
        bool failSends = false;
        bool neverSent = false; // messages are taken but never reported gone
        bool failAfterSend = false; // messages are taken, then the backend gives up on them
        int closeError = 0;
        MidiOpenFailure inputOpenFailure{};
        MidiOpenFailure outputOpenFailure{};
        bool failInputOpen = false;
        int aliveChecks = -1; // the input's alive() answers true this many times, then false (-1: always true)
        bool failOutputOpen = false;
    };

    ScriptedDriver() : state_(std::make_shared<State>()) {}

    std::vector<std::string> inputNames() override { return {"Scripted In"}; }
    std::vector<std::string> outputNames() override { return {"Scripted Out"}; }
    std::unique_ptr<MidiInputConnection> openInput(std::size_t index) override;
    std::unique_ptr<MidiOutputConnection> openOutput(std::size_t index) override;

    // Shared with the connections, so a test can read it after handing the driver over.
    std::shared_ptr<State> state() const { return state_; }

private:
    std::shared_ptr<State> state_;
};

// The text of the std::runtime_error that the action throws, or "(no error)".
std::string errorOf(const std::function<void()>& action);

// Helpers to make replies.
Bytes frame(std::uint8_t channel, std::uint8_t function, const Bytes& data = {});
Bytes ack(std::uint8_t code, std::uint8_t channel = 0);
