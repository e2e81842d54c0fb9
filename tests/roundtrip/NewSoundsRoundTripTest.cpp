// SPDX-License-Identifier: GPL-3.0-or-later
// Audio files of known pitch and loops made into a multisound with tabrel-cli import-wav, then
// heard as a listener would: render and the SoundFont export (played by FluidSynth) sound at the
// files' pitch and hold their loops without a seam; sent to the emulator, which keeps it in its
// state file, and received back by a new process, byte for byte.
#include "AudioFixtures.h"
#include "CliRunner.h"
#include "Disk.h"
#include "ExpectSameImage.h"
#include "ZipReading.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kRate = 44100;

// Tone A: 441 Hz (100 frames a period), recorded with a pitch fraction that makes it 440 Hz at
// its root A4; looped over ten periods. Tone B: an AIFF file of 44100/268 Hz at root E3, looped
// over four periods. Both a second long, at 44.1 kHz.
struct Tones {
    std::string a, b;
    double aHz = 440.0 * std::pow(2.0, (1200 * std::log2(441.0 / 440) - 4) / 1200); // libsndfile keeps whole cents
    double bHz = kRate / 268;
};

Tones writeTones(const fixtures::TempDir& dir)
{
    Tones tones;
    WavSpec a;
    a.samples = sineSamples(441, 44100, 44100);
    a.rootKey = 69;
    a.pitchFraction = static_cast<std::uint32_t>(std::log2(441.0 / 440) * 12 * 4294967296.0);
    a.loop = WavLoop{20000, 20999};
    tones.a = dir.file("Tone A.wav");
    writeWav(tones.a, a);
    AiffSpec b;
    b.rate = 44100;
    b.samples = sineSamples(kRate / 268, 44100, 44100);
    b.rootKey = 52;
    b.loopStart = 268 * 40;
    b.loopEnd = 268 * 44;
    tones.b = dir.file("Tone B.aiff");
    writeBytes(tones.b, aiffBytes(b));
    return tones;
}

std::vector<float> readWavFile(const std::string& path, int& rate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> x;
    if (file == nullptr)
        return x;
    x.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, x.data(), info.frames);
    sf_close(file);
    rate = info.samplerate;
    return x;
}

double pitchHz(const std::vector<float>& x, std::size_t from, std::size_t to, double rate)
{
    std::vector<double> crossings;
    for (std::size_t i = from + 1; i < to && i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0)
            crossings.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    if (crossings.size() < 2)
        return 0;
    return static_cast<double>(crossings.size() - 1) * rate / (crossings.back() - crossings.front());
}

double cents(double f, double reference)
{
    return 1200.0 * std::log2(f / reference);
}

// The largest |second difference| over a stretch: a sine's is amplitude * (2 pi f / rate)^2; a
// seam where the loop's end does not run into its start shows as a spike far above it.
double roughness(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double largest = 0;
    for (std::size_t i = from + 1; i + 1 < to && i + 1 < x.size(); ++i)
        largest = std::max(largest, std::abs(static_cast<double>(x[i + 1]) - 2.0 * x[i] + x[i - 1]));
    return largest;
}

std::size_t at(double seconds)
{
    return static_cast<std::size_t>(seconds * kRate);
}

// A key held for 2 seconds: past its loop start the sound has looped many times over.
void expectPitchAndSmoothLoop(const std::vector<float>& x, double hz, const std::string& what)
{
    ASSERT_GE(x.size(), at(1.9)) << what;
    EXPECT_NEAR(cents(pitchHz(x, at(0.8), at(1.9), kRate), hz), 0.0, 2.0) << what;
    // Before the loop starts (from 0.1 s to 0.2 s) the sound is the file's own sine; held, it must
    // stay as smooth: a seam would add a step of a large share of the amplitude.
    const double before = roughness(x, at(0.1), at(0.2));
    EXPECT_GT(before, 0.0) << what;
    EXPECT_LT(roughness(x, at(0.7), at(1.9)), 1.5 * before) << what;
}

std::vector<float> fluidSynthNote(const std::string& font, int key)
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    // Channel 10 would look for a drum kit (bank 128), which a melodic font has not got.
    fluid_synth_set_channel_type(synth, 9, CHANNEL_TYPE_MELODIC);
    fluid_synth_bank_select(synth, 9, 0);
    std::vector<float> left(at(2.0)), right(left.size());
    const int id = fluid_synth_sfload(synth, font.c_str(), 1);
    if (id >= 0 && fluid_synth_program_select(synth, 0, id, 0, 0) == FLUID_OK) {
        fluid_synth_noteon(synth, 0, key, 127);
        fluid_synth_write_float(synth, static_cast<int>(left.size()), left.data(), 0, 1, right.data(), 0, 1);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return left;
}

// `tabrel-cli emulate --state FILE` in the background: the path of its pseudo-terminal is the first
// line it prints; SIGTERM ends it, and it must end cleanly.
class Emulator {
public:
    explicit Emulator(const std::string& stateFile)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl(TABREL_CLI, TABREL_CLI, "emulate", "--state", stateFile.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        out = fds[0];
        // Its first line, waiting at most 10 s for it.
        for (char c = 0; c != '\n';) {
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0 || read(out, &c, 1) != 1)
                break;
            if (c != '\n')
                path += c;
        }
    }
    ~Emulator() { stop(); }

    // Ends it with SIGTERM; its exit status (-1 when it did not exit by itself).
    int stop()
    {
        if (pid <= 0)
            return status;
        kill(pid, SIGTERM);
        int raw = 0;
        waitpid(pid, &raw, 0);
        pid = -1;
        close(out);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return status;
    }

    std::string path;

private:
    pid_t pid = -1;
    int out = -1;
    int status = -1;
};

} // namespace

TEST(NewSoundsRoundTrip, SentToTheEmulatorAndReceivedBackByANewProcessByteForByte)
{
    fixtures::TempDir dir;
    const Tones tones = writeTones(dir);
    const std::string disk = dir.file("tones.dssdsk");
    ASSERT_EQ(runCli({"import-wav", disk, "Tones", "TONES", tones.a, tones.b, "--rate", "24000"}).status, 0);

    const std::string state = dir.file("emulator.dssdsk");
    {
        Emulator emulator(state);
        ASSERT_FALSE(emulator.path.empty()) << "no pseudo-terminal path from emulate";
        const CliRun sent = runCli({"send", disk, "Tones", "--in", emulator.path, "--out", emulator.path, "--yes"});
        ASSERT_EQ(sent.status, 0) << sent.err;
        EXPECT_EQ(emulator.stop(), 0);
    }
    const std::string back = dir.file("back.dssdsk");
    {
        Emulator emulator(state); // a new process, with what the last one kept
        ASSERT_FALSE(emulator.path.empty());
        const CliRun received =
            runCli({"receive", back, "--in", emulator.path, "--out", emulator.path, "--name", "Back"});
        ASSERT_EQ(received.status, 0) << received.err;
        EXPECT_EQ(emulator.stop(), 0);
    }
    Disk sentDisk, backDisk;
    sentDisk.load(disk);
    backDisk.load(back);
    expectSameImage(sentDisk.systemImage("Tones"), backDisk.systemImage("Back"));
}

TEST(NewSoundsRoundTrip, ImportedSoundsPlayAtTheFilesPitchAndHoldTheirLoops)
{
    fixtures::TempDir dir;
    const Tones tones = writeTones(dir);
    const std::string disk = dir.file("tones.dssdsk");
    const CliRun imported = runCli({"import-wav", disk, "Tones", "TONES", tones.b, tones.a, "--rate", "32000"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, "warning: Tone B.aiff: the 32308 frames after its loop are left out; a looping sound never "
                            "plays them\nwarning: Tone A.wav: the 23100 frames after its loop are left out; a looping "
                            "sound never plays them\n");

    const struct {
        int key;
        double hz;
    } keys[] = {{52, tones.bHz}, {69, tones.aHz}};
    for (const auto& k : keys) {
        const std::string out = dir.file("key" + std::to_string(k.key) + ".wav");
        const CliRun render = runCli({"render", disk, "Tones", "TONES", std::to_string(k.key), out, "--seconds", "2"});
        ASSERT_EQ(render.status, 0) << render.err;
        int rate = 0;
        const std::vector<float> x = readWavFile(out, rate);
        EXPECT_EQ(rate, 44100);
        expectPitchAndSmoothLoop(x, k.hz, "render of key " + std::to_string(k.key));
    }

    const CliRun exported = runCli({"export-sf2", disk, "Tones", dir.file("tones.zip")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::vector<ZipEntry> entries = readZip(dir.file("tones.zip"));
    ASSERT_EQ(entries.size(), 1u);
    const std::string font = dir.file("tones.sf2");
    writeBytes(font, entries[0].data);
    for (const auto& k : keys)
        expectPitchAndSmoothLoop(fluidSynthNote(font, k.key), k.hz, "FluidSynth, key " + std::to_string(k.key));
}

// An exported sound imported again at its own rate is the same sound word for word: its samples
// are 12-bit values already and are not dithered a second time.
TEST(NewSoundsRoundTrip, ExportedWavFilesImportedAgainAtTheirRateKeepEveryWord)
{
    fixtures::TempDir dir;
    const Tones tones = writeTones(dir);
    const std::string disk = dir.file("tones.dssdsk");
    ASSERT_EQ(runCli({"import-wav", disk, "Tones", "TONES", tones.a, tones.b, "--rate", "24000"}).status, 0);
    const CliRun exported = runCli({"export-wav", disk, "Tones", dir.file("tones.zip")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::vector<std::string> wavs;
    for (const ZipEntry& entry : readZip(dir.file("tones.zip")))
        if (entry.name.ends_with(".wav")) {
            wavs.push_back(dir.file(entry.name.substr(entry.name.find_last_of('/') + 1)));
            writeBytes(wavs.back(), entry.data);
        }
    ASSERT_EQ(wavs.size(), 2u);
    std::vector<std::string> args = {"import-wav", disk, "Again", "AGAIN", "--rate", "24000", "--no-loop"};
    args.insert(args.end(), wavs.begin(), wavs.end());
    const CliRun again = runCli(args);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");

    Disk loaded;
    loaded.load(disk);
    const Multisound* first = loaded.findMultisound("TONES   ");
    const Multisound* second = loaded.findMultisound("AGAIN   ");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(second->soundCount(), first->soundCount());
    for (int i = 0; i < first->soundCount(); ++i) {
        const Sound a = first->extractSound(static_cast<std::uint8_t>(i)), b = second->extractSound(static_cast<std::uint8_t>(i));
        EXPECT_EQ(a.record[1], b.record[1]) << "root key from the exported name, sound " << i;
        EXPECT_TRUE(a.pcmData == b.pcmData) << "sound " << i;
    }
}
