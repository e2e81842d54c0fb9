// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of the SysEx fuzz target into DIR: the replies that the emulator gives
// to a whole System receive by the real client code, one file per System and fault.
#include "Dss1Emulator.h"
#include "Dss1Protocol.h"
#include "FuzzedInstrument.h"
#include "MidiIoDevice.h"
#include "SplitValue.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

using Replies = std::vector<std::vector<std::uint8_t>>;

// The emulator answering at once, every answer recorded.
class RecordingDriver : public MidiDriver {
public:
    // Keeps references only, so the emulator and the reply list must outlive the driver; writeSeed
    // declares both before the MidiDrivers that owns it.
    RecordingDriver(Dss1Emulator& emulator, Replies& replies) : emulator_(emulator), replies_(replies) {}

    std::vector<std::string> inputNames() override { return {"Emulator"}; }
    std::vector<std::string> outputNames() override { return {"Emulator"}; }
    std::unique_ptr<MidiInputConnection> openInput(std::size_t) override
    {
        auto input = std::make_unique<MidiInputConnection>();
        // Ownership of the connection goes to the caller, and this pointer stays behind so that
        // send can deliver into it. The input must therefore be open before the first message that
        // draws a reply, and stay open while messages are sent.
        input_ = &input->receiver();
        return input;
    }
    std::unique_ptr<MidiOutputConnection> openOutput(std::size_t) override
    {
        return std::make_unique<Output>(*this);
    }

private:
    struct Output : MidiOutputConnection {
        explicit Output(RecordingDriver& driver) : driver(driver) {}
        bool send(const std::uint8_t* data, std::size_t size) override
        {
            // The whole exchange happens inside send: the reply is recorded and then delivered
            // before send returns, so the recorded order is the order in which the client
            // receives. An empty reply is neither recorded nor delivered.
            const auto reply = driver.emulator_.receive(data, size);
            if (!reply.empty()) {
                driver.replies_.push_back(reply);
                driver.input_->deliver(reply);
            }
            return true;
        }
        bool waitSent(Clock::time_point) override { return true; }
        RecordingDriver& driver;
    };

    Dss1Emulator& emulator_;
    Replies& replies_;
    SysexReceiver* input_ = nullptr;
};

// A small System: one multisound per length, one sound each, with a loop.
SystemImage smallSystem(const std::vector<int>& lengths)
{
    SystemImage image;
    for (std::size_t k = 0; k < image.programs.size(); ++k) {
        // Counting from 10 keeps the number at two digits for the first 90 programs, so the name
        // fills eight characters, as in "PROG10  ".
        image.programs[k].name = "PROG" + std::to_string(10 + k) + "  ";
        image.programs[k].params[Program::kMultisound1] = 0;
        // The second oscillator's multisound must exist in the list: index 1 needs at least two
        // lengths, otherwise it falls back to 0.
        image.programs[k].params[Program::kMultisound2] = static_cast<std::uint8_t>(lengths.size() > 1 ? 1 : 0);
    }
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        auto m = std::make_unique<Multisound>();
        // 17 bytes of header, then one sound record of 36 bytes.
        m->params.assign(17 + 36, 0);
        const std::string name = "SEED" + std::to_string(i) + "   ";
        std::copy(name.begin(), name.end(), m->params.begin() + 1);
        writeSplitValue(m->params.data() + 9, lengths[i]);
        m->params[15] = 0x41;
        std::uint8_t* record = m->params.data() + 17;
        record[0] = 127;
        record[1] = 60;
        record[3] = 64;
        record[4] = 64;
        writeSplitValue(record + 5, lengths[i]);
        writeSplitValue(record + 23, lengths[i] / 2);
        // Taking the remainder rather than a second half keeps odd lengths whole: 2001 gives 1000
        // and 1001, which end exactly at the last word.
        writeSplitValue(record + 29, lengths[i] - lengths[i] / 2);
        for (int w = 0; w < lengths[i]; ++w) {
            // Two bytes per word, both below 0x80. Word 33 gives 0x04 (132 masked with 0x7C) and
            // 0x45 (33 % 7 is 5).
            m->mutablePcmData().push_back(static_cast<std::uint8_t>((w * 4) & 0x7C));
            m->mutablePcmData().push_back(static_cast<std::uint8_t>(0x40 + (w % 7)));
        }
        // The list entry reads the name from m, so it has to come before the move. Both vectors
        // grow together and share their indexes.
        image.multisoundList.push_back({m->name(), lengths[i]});
        image.multisounds.push_back(std::move(m));
    }
    return image;
}

void writeSeed(const std::filesystem::path& path, const SystemImage& system, const EmulatorFaults& faults)
{
    Dss1Emulator emulator;
    emulator.load(system);
    emulator.setFaults(faults);
    Replies replies;
    MidiDrivers drivers;
    drivers.add(std::make_unique<RecordingDriver>(emulator, replies));
    MidiIoDevice device(drivers);
    device.open("Emulator", "Emulator");
    Dss1Protocol protocol{&device, 0};
    if (protocol.identify()) {
        SystemImage image;
        try {
            // The received image is thrown away; the call is made for the replies that the driver
            // records on the way.
            image.receive(protocol, {});
        } catch (const std::runtime_error&) {
            // A fault seed ends where the fault shows.
        }
    }
    // Checked before the file is opened, so a seed that fails leaves no new file, and the exit
    // stops the remaining seeds.
    if (!playsBackReplyByReply(replies)) {
        std::cerr << "tabrel_fuzz_sysex_seeds: a reply of the seed " << path << " would not play back\n";
        std::exit(1);
    }
    // Replies are written back to back, with no separator or length between them.
    std::ofstream out(path, std::ios::binary);
    for (const auto& reply : replies)
        out.write(reinterpret_cast<const char*>(reply.data()), static_cast<std::streamsize>(reply.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tabrel_fuzz_sysex_seeds DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const SystemImage two = smallSystem({2001, 10});
    writeSeed(dir / "two-multisounds", two, {});
    writeSeed(dir / "empty", smallSystem({}), {});
    EmulatorFaults noise;
    noise.realTimeNoise = true;
    writeSeed(dir / "real-time-noise", smallSystem({40}), noise);
    EmulatorFaults checksum;
    checksum.wrongChecksumInPcmReply = 1;
    writeSeed(dir / "wrong-checksum", two, checksum);
    return 0;
}
