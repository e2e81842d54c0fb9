// SPDX-License-Identifier: GPL-3.0-or-later
// Receive and send of a whole System over the emulator throttled to MIDI's 31250 baud. The
// figure that matters is "ratio": elapsed time over wire time, the wire time being every byte
// that crossed the cable, both ways, at 3125 bytes a second.
#include "Dss1Emulator.h"
#include "Dss1Protocol.h"
#include "EmulatorMidiDriver.h"
#include "MidiIoDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

struct ThrottledLink {
    ThrottledLink()
    {
        emulator->setThrottled(true);
        auto owned = std::make_unique<EmulatorMidiDriver>(emulator);
        driver = owned.get();
        drivers.add(std::move(owned));
        device.open(EmulatorMidiDriver::kDeviceName, EmulatorMidiDriver::kDeviceName);
        protocol.device = &device;
    }
    std::uint64_t wireBytes() const { return driver->bytesToInstrument() + driver->bytesFromInstrument(); }

    std::shared_ptr<Dss1Emulator> emulator = std::make_shared<Dss1Emulator>();
    EmulatorMidiDriver* driver = nullptr;
    MidiDrivers drivers;
    MidiIoDevice device{drivers};
    Dss1Protocol protocol;
};

// The app's callback does no more than store the figures for its window.
bool progress(std::string, std::uint32_t, std::uint32_t, bool)
{
    return true;
}

template <typename Transfer>
void measure(benchmark::State& state, ThrottledLink& link, unsigned words, Transfer transfer)
{
    for (auto _ : state) {
        const std::uint64_t before = link.wireBytes();
        const auto start = std::chrono::steady_clock::now();
        if (!transfer())
            state.SkipWithError("the transfer stopped");
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double wire = static_cast<double>(link.wireBytes() - before) / 3125.0;
        state.SetIterationTime(elapsed);
        state.counters["ratio"] = elapsed / wire;
        state.counters["wire_s"] = wire;
        state.counters["elapsed_s"] = elapsed;
        state.counters["words"] = words;
    }
}

void ThrottledReceive(benchmark::State& state)
{
    ThrottledLink link;
    const unsigned words = link.emulator->system().totalWords();
    measure(state, link, words, [&] {
        SystemImage image;
        return image.receive(link.protocol, progress);
    });
}

// One sample reply spoiled on the way: the retry should cost that reply again and little more
// (the wire time counts it; the ratio shows what the wait for a quiet line before it adds).
void ThrottledReceiveWithOneRetry(benchmark::State& state)
{
    ThrottledLink link;
    const unsigned words = link.emulator->system().totalWords();
    EmulatorFaults faults;
    faults.wrongChecksumInPcmReply = 2;
    measure(state, link, words, [&] {
        link.emulator->setFaults(faults);
        SystemImage image;
        return image.receive(link.protocol, progress);
    });
}

void ThrottledSend(benchmark::State& state)
{
    ThrottledLink link;
    SystemImage image = link.emulator->system();
    measure(state, link, image.totalWords(), [&] { return image.send(link.protocol, progress); });
}

} // namespace

BENCHMARK(ThrottledReceive)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ThrottledReceiveWithOneRetry)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ThrottledSend)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
