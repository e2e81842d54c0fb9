// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli plan and render end to end: what they print and write, and how they refuse.
#include "Disk.h"
#include "ExportFixtures.h"
#include "Measure.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

namespace {

using CliRun = ProgramRun;

// The arguments are written as for a shell, each path in single quotes.
CliRun runCli(const ScratchDirectory&, const std::string& arguments)
{
    return runProgram(TABREL_CLI, shellWords(arguments));
}

// The quotes keep a path with spaces together as one argument. Nothing inside s is escaped, so s
// must not contain a single quote itself.
std::string shellQuoted(const std::string& s)
{
    return "'" + s + "'";
}

// A 16-bit mono WAV as Tabrel writes it: the 44-byte header, then the samples.
struct Wav {
    // These zeros are also what readWav gives back for bytes it does not accept, so a malformed
    // file shows up as a wrong rate in the checks.
    std::uint32_t rate = 0;
    std::uint16_t channels = 0, bits = 0;
    std::vector<float> samples;
};

// Takes the fields at their fixed offsets in the 44-byte header. It throws nothing on a bad file:
// too few bytes, another chunk layout or a wrong data size give a Wav left at its defaults.
Wav readWav(const std::string& bytes)
{
    Wav wav;
    // A little-endian number of n bytes at the offset, built from its highest byte down: the bytes
    // 44 AC 00 00 give 0xAC44, which is 44100.
    const auto u = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
        return v;
    };
    // The length must be tested first, because compare and at throw when their offset lies beyond
    // the end. The data size has to match the rest of the file exactly, so a truncated file or one
    // with a further chunk is refused.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0
        || u(40, 4) != bytes.size() - 44)
        return wav;
    wav.channels = static_cast<std::uint16_t>(u(22, 2));
    wav.rate = u(24, 4);
    wav.bits = static_cast<std::uint16_t>(u(34, 2));
    // The cast to int16_t restores the sign before scaling: 0xFFFF becomes -1, not 65535. The
    // condition at + 1 keeps the two-byte read inside the string.
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
        wav.samples.push_back(static_cast<float>(static_cast<std::int16_t>(u(at, 2))) / 32768.0f);
    return wav;
}

// A sine of 40 periods in 4800 words (266.7 Hz at 32 kHz), looped over the whole sound.
Multisound sineMultisound(const std::string& name, std::uint8_t level, int topKey)
{
    Multisound m = makeMultisound(name, {{4800, topKey, 60, 0, 4800, 0x00, 64, level}}, true);
    // Just the sample data is replaced. The parameters still describe 4800 words, so the loop
    // below has to push exactly that many, at two bytes a word.
    m.mutablePcmData().clear();
    for (int w = 0; w < 4800; ++w) {
        // Unsigned 12-bit values around the middle 2048, between 548 and 3548, so nothing clips. A
        // period is 120 words, and 40 whole periods let the loop join without a step.
        const int u = 2048 + static_cast<int>(std::lround(1500.0 * std::sin(2.0 * std::numbers::pi * 40 * w / 4800)));
        // The low five bits go into bits 2 to 6 of the first byte, the high seven into the second,
        // and bit 7 stays clear in both. The peak 3548 is 110 * 32 + 28, stored as 0x70 and 0x6E.
        m.mutablePcmData().push_back(static_cast<std::uint8_t>((u & 0x1F) << 2));
        m.mutablePcmData().push_back(static_cast<std::uint8_t>((u >> 5) & 0x7F));
    }
    return m;
}

class CliPlanRenderTest : public ::testing::Test {
protected:
    // Google Test runs this before each test, so one test's changes to the Disk cannot reach
    // another.
    void SetUp() override
    {
        // The order of the Systems matters: "#2" in the plan test means Full. Its multisounds take
        // 0x40000 + 1 words, one more than the capacity, while Tones takes 4800 + 4800 + 150000 =
        // 159600.
        Disk disk("Test Disk");
        disk.addSystem(makeImage("Tones", {sineMultisound("SINE", 64, 96), sineMultisound("QUIET", 48, 127),
                                           makeLoopedMultisound("BIG", {100000, 50000})}));
        disk.addSystem(makeImage("Full", {makeLoopedMultisound("ALL", {0x20000, 0x20000}),
                                          makeLoopedMultisound("ONE MORE", {1})}));
        disk.save(diskPath);
    }
    // Must stay declared before diskPath, whose initializer uses it: members are initialized in
    // the order of declaration.
    ScratchDirectory dir;
    std::string diskPath = dir.file("test.dssdsk");
};

} // namespace

TEST_F(CliPlanRenderTest, PlanPrintsEachMultisoundsShareAndWhatIsFree)
{
    const CliRun text = runCli(dir, "plan " + shellQuoted(diskPath) + " Tones");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.out, "Memory of the System \"Tones\" (262144 words):\n"
                        "  \"SINE    \"     4800 words    1.8%\n"
                        "  \"QUIET   \"     4800 words    1.8%\n"
                        "  \"BIG     \"   150000 words   57.2%\n"
                        "  Total        159600 words   60.9%\n"
                        "  Free         102544 words   39.1%\n");

    // An overfull System is a result to report, not a failure: the status stays 0 and free goes
    // negative, 262144 - 262145 = -1.
    const CliRun json = runCli(dir, "plan " + shellQuoted(diskPath) + " '#2' --json");
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "{\"system\":\"Full\",\"capacity\":262144,\"used\":262145,\"free\":-1,\"multisounds\":["
                        "{\"name\":\"ALL     \",\"words\":262144},{\"name\":\"ONE MORE\",\"words\":1}]}\n");
    const CliRun over = runCli(dir, "plan " + shellQuoted(diskPath) + " Full");
    EXPECT_NE(over.out.find("  Free             -1 words  (1 word too many: the System does not fit into a standard DSS-1)\n"),
              std::string::npos)
        << over.out;

    // Status 2 stands for a command line that is wrong in itself, status 1 for a well-formed
    // request that the Disk cannot meet.
    EXPECT_EQ(runCli(dir, "plan " + shellQuoted(diskPath)).status, 2);
    EXPECT_EQ(runCli(dir, "plan " + shellQuoted(diskPath) + " Tones --xml").status, 2);
    const CliRun missing = runCli(dir, "plan " + shellQuoted(diskPath) + " Nowhere");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "The System named Nowhere does not exist on the Disk named Test Disk.\n");
}

TEST_F(CliPlanRenderTest, RenderWritesTheHeldKeyAtTheRateLengthAndLevelAsked)
{
    // The first row gives no options and so pins the defaults, 44100 Hz and 2 seconds. The second
    // names the multisound with its padding, in quotes to keep the spaces. Pitches count from key
    // 60: 72 doubles the frequency, and Bb3, two semitones below, gives about 237.6 Hz.
    const struct {
        std::string multisound, key, options;
        std::uint32_t rate;
        double seconds, levelDb, hz;
    } rows[] = {
        {"SINE", "C4", "", 44100, 2.0, 0.0, 266.67},
        {"'SINE    '", "72", "--rate 48000 --seconds 0.5", 48000, 0.5, 0.0, 533.33},
        {"QUIET", "Bb3", "--seconds 1 --rate 22050", 22050, 1.0, -14.64, 266.67 * std::pow(2.0, -2.0 / 12)},
    };
    // The RMS level of a sine with amplitude 1500 out of 2048, about -5.7 dB; levelDb is added to
    // it.
    const double sineDb = 20 * std::log10(1500.0 / 2048.0 / std::sqrt(2.0));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.multisound + " " + row.key);
        const std::string out = dir.file("note.wav");
        const CliRun run = runCli(dir, "render " + shellQuoted(diskPath) + " Tones " + row.multisound + " " + row.key + " "
                                           + shellQuoted(out) + " " + row.options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err + run.out, "");
        const Wav wav = readWav(readFile(out));
        EXPECT_EQ(wav.rate, row.rate);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.bits, 16);
        // Held, then 20 ms of fade to silence.
        ASSERT_EQ(wav.samples.size(), static_cast<std::size_t>(std::lround((row.seconds + 0.02) * row.rate)));
        // The level is measured from a tenth of the held part to its end, which leaves out the
        // onset and the fade: frames 2400 to 24000 for half a second at 48000 Hz.
        const auto held = static_cast<std::size_t>(row.seconds * row.rate);
        EXPECT_NEAR(rmsDb(wav.samples, held / 10, held), sineDb + row.levelDb, 0.05);
        EXPECT_NEAR(cents(peakHz(wav.samples, 0, 8192, row.rate), row.hz), 0.0, 2.0);
        EXPECT_LT(std::fabs(wav.samples.back()), 1e-3f);
    }
    // A key by number or by either name of the note is one and the same note.
    const auto render = [&](const std::string& key) {
        const std::string out = dir.file("key.wav");
        // The status check matters because key.wav is reused: after a failed run the file of the
        // previous call would be read again and compare equal.
        EXPECT_EQ(runCli(dir, "render " + shellQuoted(diskPath) + " Tones SINE " + key + " " + shellQuoted(out) + " --seconds 0.1").status, 0);
        return readFile(out);
    };
    EXPECT_EQ(render("A#3"), render("58"));
    EXPECT_EQ(render("Bb3"), render("58"));
}

TEST_F(CliPlanRenderTest, RenderRefusesBadArgumentsAndWritesNothing)
{
    // The rows share this path, so a file written by one row would fail the rows after it as well.
    const std::string out = dir.file("never.wav");
    const std::string start = "render " + shellQuoted(diskPath) + " Tones ";
    // SINE ends at key 96, so 100 is a valid KEY that no sound plays, and ALL exists in the System
    // Full but not in Tones. The last row has an empty errStart, since the wording there is left
    // open.
    const struct {
        const char* what;
        std::string arguments;
        int status;
        std::string errStart;
    } rows[] = {
        {"too few arguments", start + "SINE C4", 2, "usage: tabrel-cli render"},
        {"bad key", start + "SINE H4 " + shellQuoted(out), 2, "tabrel-cli render: KEY is a MIDI note number 0-127"},
        {"key above 127", start + "SINE 128 " + shellQuoted(out), 2, "tabrel-cli render: KEY is a MIDI note number 0-127"},
        {"bad rate", start + "SINE C4 " + shellQuoted(out) + " --rate 44.1k", 2, "tabrel-cli render: --rate takes"},
        {"rate too low", start + "SINE C4 " + shellQuoted(out) + " --rate 100", 2, "tabrel-cli render: --rate takes"},
        {"negative seconds", start + "SINE C4 " + shellQuoted(out) + " --seconds -1", 2, "tabrel-cli render: --seconds takes"},
        {"option without value", start + "SINE C4 " + shellQuoted(out) + " --seconds", 2, "usage: tabrel-cli render"},
        {"unknown option", start + "SINE C4 " + shellQuoted(out) + " --loud", 2, "usage: tabrel-cli render"},
        {"unknown multisound", start + "PIANO C4 " + shellQuoted(out), 1,
         "The System named Tones has no multisound named PIANO."},
        {"multisound of another System", start + "ALL C4 " + shellQuoted(out), 1,
         "The System named Tones has no multisound named ALL."},
        {"a key no sound plays", start + "SINE 100 " + shellQuoted(out), 1,
         "No sound of the multisound SINE     plays the key E7 (100)."},
        {"unknown System", "render " + shellQuoted(diskPath) + " Nowhere SINE C4 " + shellQuoted(out), 1,
         "The System named Nowhere does not exist"},
        {"folder missing", start + "SINE C4 " + shellQuoted(dir.file("no/where.wav")), 1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const CliRun run = runCli(dir, row.arguments);
        EXPECT_EQ(run.status, row.status);
        // rfind from position 0 can match just at the start, which makes this a prefix test. An
        // empty errStart matches anything, so the next check still demands some message.
        EXPECT_EQ(run.err.rfind(row.errStart, 0), 0u) << run.err;
        EXPECT_FALSE(run.err.empty());
        EXPECT_FALSE(boost::filesystem::exists(out));
        EXPECT_FALSE(boost::filesystem::exists(dir.file("no/where.wav")));
    }
}

// OUT is written exactly where it is named, so an argument slip can name an input: the Disk (or a
// floppy set's files) must never be replaced by the rendered note.
TEST_F(CliPlanRenderTest, RenderNeverWritesOverTheDiskItReads)
{
    // The whole content is compared afterwards, so a Disk that was truncated or partly written
    // before the refusal fails too.
    const std::string before = readFile(diskPath);
    const CliRun run = runCli(dir, "render " + shellQuoted(diskPath) + " Tones SINE C4 " + shellQuoted(diskPath));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "The output file " + diskPath + " is the input file.\n");
    EXPECT_EQ(readFile(diskPath), before);
}
