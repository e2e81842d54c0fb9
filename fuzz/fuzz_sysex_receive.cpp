// SPDX-License-Identifier: GPL-3.0-or-later
// A whole System receive with fuzz bytes as the instrument's replies: through the real input
// port and its SysEx receiver, MidiIoDevice, the DSS-1 message set and the transfer procedure,
// as a Receive task runs them (identify, then receive). The bytes are cut into replies as
// FuzzedInstrumentDriver describes.
#include "Disk.h"
#include "Dss1Protocol.h"
#include "FuzzChecks.h"
#include "FuzzedInstrument.h"
#include "MidiIoDevice.h"
#include "MidiSafeBytes.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// What a receive leaves behind, completed or not: every piece whole, and every byte one that a
// send could carry back to the instrument unchanged.
void checkReceivedImage(const SystemImage& image, bool completed)
{
    if (image.programs.size() != System::kProgramCount)
        fail("A receive changed the number of programs.");
    for (const auto& program : image.programs)
        if (program.name.size() != Program::kNameLength || program.params.size() != Program::kParamsSize)
            fail("A received program is not 8 name bytes and 80 parameter bytes.");
    if (image.multisoundList.size() > Dss1Protocol::kMaxMultisounds)
        fail("A received multisound list holds more than 16 entries.");
    if (image.multisounds.size() > image.multisoundList.size()
        || (completed && image.multisounds.size() != image.multisoundList.size()))
        fail("A receive kept a multisound count that differs from its list.");
    for (const auto& multisound : image.multisounds) {
        if (multisound->soundCount() > Dss1Protocol::kMaxSounds
            || multisound->params.size() != 17 + 36 * static_cast<std::size_t>(multisound->soundCount()))
            fail("A received multisound block does not fit its sound count.");
        if (multisound->pcmSize() != 2 * static_cast<std::size_t>(multisound->lengthInWords()))
            fail("A received multisound's sample data does not fit its length.");
    }
    if (const auto found = findByteMidiCannotCarry(image)) {
        std::fprintf(stderr, "%s\n", found->c_str());
        fail("A receive took a byte that no SysEx data byte can be.");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MidiDrivers drivers;
    drivers.add(std::make_unique<FuzzedInstrumentDriver>(data, size));
    MidiIoDevice device(drivers);
    device.open(FuzzedInstrumentDriver::kDeviceName, FuzzedInstrumentDriver::kDeviceName);
    Dss1Protocol protocol{&device, 0};
    // The fuzzed instrument's replies are all there at once: no late answer to wait out before a
    // retry, and a wait would only slow the fuzzing down.
    protocol.settle = {};
    try {
        if (!protocol.identify())
            return 0;
    } catch (const std::runtime_error&) {
        return 0; // a MIDI Thru loop, named as such: what the identity request must give then
    }

    SystemImage image;
    bool completed = false;
    bool doneSeen = false;
    std::uint32_t doneCurrent = 0, doneTotal = 0;
    const ProgressCallback progress = [&](std::string, std::uint32_t current, std::uint32_t total, bool done) {
        if (doneSeen)
            fail("The receive reported progress after its last call.");
        doneSeen = done;
        doneCurrent = current;
        doneTotal = total;
        return true;
    };
    try {
        completed = image.receive(protocol, progress);
    } catch (const std::runtime_error&) {
        // Refused with the instrument's message: what a bad reply must get.
    }
    checkReceivedImage(image, completed);
    if (completed != doneSeen || (completed && doneCurrent != doneTotal))
        fail("A completed receive must end with one \"Done\" call at its total.");
    if (!completed)
        return 0;

    // What was received can be kept: a Disk holding it saves and reads back the same.
    Disk disk("Fuzz");
    try {
        disk.addSystem(image);
    } catch (const std::runtime_error&) {
        return 0; // two different multisounds of one name: refused with the Disk's message
    }
    checkLoadedDisk(disk);
    return 0;
}
