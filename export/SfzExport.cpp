// SPDX-License-Identifier: GPL-3.0-or-later
#include "SfzExport.h"

#include "ExportPacking.h"
#include "SafeFileNames.h"
#include "SamplerWav.h"
#include "SoundTuning.h"
#include "SplitValue.h"

#include <algorithm>
#include <ostream>

namespace fs = boost::filesystem;
using namespace MultisoundLayout;

namespace {

// Exports each multisound as an SFZ text and the WAV files its regions refer to. exportSfzArchive
// writes them all to a temporary directory, then hands the list to packExport. The loop switch,
// soundLoop and the tuning table feed both the SFZ regions and the WAV sampler chunks, so a change
// to one side has to be made on the other to keep them in agreement.
bool loopSwitchOn(const Multisound& multisound)
{
    // The top two bits must be exactly 01: 0x45 loops, while 0xC5, with both bits set, does not.
    return (multisound.params[kSoundCountOffset] & 0xC0) == 0x40;
}

// A sound's loop within its words, when it has one that lies inside it.
std::optional<std::pair<int, int>> soundLoop(const Sound& sound)
{
    const int words = static_cast<int>(sound.pcmData.size() / 2);
    const int start = readSplitValue(sound.record.data() + kLoopStart);
    const int length = readSplitValue(sound.record.data() + kLoopLength);
    // A loop may end with the last word: start 100 and length 50 fit in 150 words and give the
    // inclusive pair 100 and 149.
    if (length <= 0 || start < 0 || start + length > words)
        return std::nullopt;
    return std::make_pair(start, start + length - 1);
}

// Centibels as SFZ volume in dB, negative: 366 gives -36.6.
std::string volumeText(int centibels)
{
    // The sign is written apart from the digits because integer division would lose it for small
    // values: 5 gives "-0.5", though -5 / 10 is 0.
    const int magnitude = std::abs(centibels);
    std::string text = (centibels > 0 ? "-" : "") + std::to_string(magnitude / 10);
    if (magnitude % 10 != 0)
        text += "." + std::to_string(magnitude % 10);
    return text;
}

// The multisound's name for a comment line: printable characters only.
std::string printable(const std::string& name)
{
    std::string text;
    // A line break in the name would end the comment line, and the rest of the name would be read
    // as SFZ text.
    for (const char c : name)
        text.push_back(c >= 0x20 && c < 0x7F ? c : '_');
    return text;
}

} // namespace

// waveFiles is indexed by sound number, so it needs an entry for each sound, in the same order.
std::string sfzText(const Multisound& multisound, const std::vector<std::string>& waveFiles)
{
    const std::vector<SoundTuning> tunings = multisoundTuning(multisound);
    const bool loops = loopSwitchOn(multisound);
    std::string text = "// The multisound " + printable(multisound.name()) + " of a Korg DSS-1, written by Tabrel.\n"
                       "<group>\n"
                       "loop_mode=" + (loops ? "loop_continuous" : "no_loop") + "\n";
    for (int i = 0; i < multisound.soundCount(); ++i) {
        const SoundTuning& t = tunings[static_cast<std::size_t>(i)];
        const Sound sound = multisound.extractSound(static_cast<std::uint8_t>(i));
        text += "<region> lokey=" + std::to_string(t.lowKey) + " hikey=" + std::to_string(t.topKey)
                + " pitch_keycenter=" + std::to_string(t.rootKey) + " tune=" + std::to_string(t.fineTuneCents)
                + " volume=" + volumeText(static_cast<std::int16_t>(t.attenuation));
        if (!t.keyFollow)
            text += " pitch_keytrack=0";
        // A sound without a usable loop overrides the group's loop_continuous in its own region;
        // when the switch is off, the group already says no_loop.
        if (const auto loop = soundLoop(sound); loop && loops)
            text += " loop_start=" + std::to_string(loop->first) + " loop_end=" + std::to_string(loop->second);
        else if (loops)
            text += " loop_mode=no_loop";
        text += "\nsample=" + waveFiles[static_cast<std::size_t>(i)] + "\n";
    }
    return text;
}

ExportResult exportSfzArchive(const SystemImage& image, const std::string& zipPath, const ExportProgress& progress)
{
    if (image.multisounds.empty())
        return {};
    int fileTotal = 0;
    for (const auto& multisound : image.multisounds)
        fileTotal += 1 + multisound->soundCount();
    // Each file counts twice, once written and once packed: multisounds of 3 and 4 sounds make 4 +
    // 5 = 9 files and 18 steps.
    const int steps = 2 * fileTotal;
    int done = 0;
    const auto report = [&](const std::string& text) {
        if (progress)
            progress(text, done, steps);
    };

    TempDirectory directory(zipPath);
    // One set of names serves all multisounds, because their files lie side by side at the top of
    // the archive.
    UniqueFileNames names;
    std::vector<fs::path> files;
    for (const auto& multisound : image.multisounds) {
        const std::string sfzName = multisoundFileName(names, multisound->name(), ".sfz");
        const std::vector<SoundTuning> tunings = multisoundTuning(*multisound);
        const bool loops = loopSwitchOn(*multisound);
        std::vector<std::string> waveNames;
        std::vector<fs::path> waveFiles;
        for (int i = 0; i < multisound->soundCount(); ++i) {
            const Sound sound = multisound->extractSound(static_cast<std::uint8_t>(i));
            const SoundTuning& t = tunings[static_cast<std::size_t>(i)];
            // "=" would read as the start of an opcode in the region's sample path.
            std::string base = safeFileName(sound.name);
            // Replaced before the claim, so that uniqueness is tested on the final name: "A=B"
            // after "A_B" becomes "A_B (2)".
            std::replace(base.begin(), base.end(), '=', '_');
            const std::string name = names.claim(base, ".wav") + ".wav";
            SamplerData sampler = samplerPitch(t.rootKey, t.fineTuneCents);
            if (const auto loop = soundLoop(sound); loop && loops) {
                sampler.loopStart = static_cast<std::uint32_t>(loop->first);
                sampler.loopLastFrame = static_cast<std::uint32_t>(loop->second);
            }
            report("Writing " + name);
            waveFiles.push_back(directory.writeFile(name, [&](std::ostream& out) {
                writeSamplerWav(out, sound.samples16(), static_cast<std::uint32_t>(t.sampleRate), sampler);
            }));
            waveNames.push_back(name);
            ++done;
        }
        report("Writing " + sfzName);
        // The SFZ file is written after its WAV files, since its text needs their claimed names,
        // yet it enters the list before them, which sets the archive order.
        files.push_back(directory.writeFile(sfzName, [&](std::ostream& out) { out << sfzText(*multisound, waveNames); }));
        ++done;
        files.insert(files.end(), waveFiles.begin(), waveFiles.end());
    }

    // The same list gives the packing order and the deletion order. Progress is set from the
    // entry's index, on top of the steps spent on writing.
    ExportResult result = packExport(directory, files, files, zipPath, [&](std::size_t index, const std::string& entry) {
        done = fileTotal + static_cast<int>(index);
        report("Packing " + entry);
    });
    done = steps;
    report("Done");
    return result;
}
