// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemViewText.h"

#include "KeyNames.h"
#include "SoundTuning.h"
#include "SplitValue.h"

#include <cstdio>

using namespace MultisoundLayout;

namespace {

// Turns the model into the strings shown in the window's tables and under its memory bar. Each
// function reads a program list, a memory plan or one multisound and returns new text, keeping
// nothing between calls. Rows come out in the model's order, one per item, so a row's index is
// also the index of its program, list entry or sound.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string withoutTrailingSpaces(std::string text)
{
    // For an empty or all-space name the search gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace

std::string multisoundNameOf(const System& system, int number)
{
    // With 16 entries, 15 is the last valid number and 16 gives "#16 (not in the list)".
    if (number >= 0 && static_cast<std::size_t>(number) < system.multisoundList.size())
        return withoutTrailingSpaces(system.multisoundList[static_cast<std::size_t>(number)].name);
    return "#" + std::to_string(number) + " (not in the list)";
}

std::vector<ProgramRow> programRows(const System& system)
{
    std::vector<ProgramRow> rows;
    for (std::size_t p = 0; p < system.programs.size(); ++p) {
        const Program& program = system.programs[p];
        // A parameter block too short to hold this byte shows "-" instead of being read past its
        // end.
        const auto osc = [&](std::size_t byte) {
            return byte < program.params.size() ? multisoundNameOf(system, program.params[byte]) : std::string("-");
        };
        char number[24];
        std::snprintf(number, sizeof number, "P%02zu", p + 1);
        rows.push_back({number, program.name, osc(Program::kMultisound1), osc(Program::kMultisound2)});
    }
    return rows;
}

std::vector<MultisoundRow> multisoundRows(const MemoryPlan& plan)
{
    std::vector<MultisoundRow> rows;
    for (const auto& entry : plan.multisounds)
        rows.push_back({withoutTrailingSpaces(entry.name), std::to_string(entry.words),
                        format("%.1f%%", 100.0 * MemoryPlan::share(entry.words))});
    return rows;
}

std::vector<SoundRow> soundRows(const Multisound& multisound)
{
    std::vector<SoundRow> rows;
    // Tunings are matched to sounds by index, so the two must stay in the same order.
    const std::vector<SoundTuning> tunings = multisoundTuning(multisound);
    for (int i = 0; i < multisound.soundCount(); ++i) {
        const Sound sound = multisound.extractSound(static_cast<std::uint8_t>(i));
        const SoundTuning& t = tunings[static_cast<std::size_t>(i)];
        const int words = readSplitValue(sound.record.data() + kSoundWordLength);
        SoundRow row;
        row.name = sound.name;
        // A low key above the top key leaves the sound no keys: 48 and 40 give "none (top key 40
        // below 48)".
        row.keyRange = t.lowKey <= t.topKey ? keyName(t.lowKey) + " - " + keyName(t.topKey) + " ("
                                                  + std::to_string(t.lowKey) + "-" + std::to_string(t.topKey) + ")"
                                            : "none (top key " + std::to_string(t.topKey) + " below "
                                                  + std::to_string(t.lowKey) + ")";
        row.rootKey = keyName(t.rootKey) + " (" + std::to_string(t.rootKey) + ")";
        row.fineTune = (t.fineTuneCents > 0 ? "+" : "") + std::to_string(t.fineTuneCents) + " cents";
        // Adding 0.0 turns a negative zero into a plain one, which would otherwise print as "-0.0
        // dB".
        row.level = std::to_string(sound.record[kLevel]) + " (" + format("%.1f dB", t.levelDb() + 0.0) + ")";
        row.rate = std::to_string(t.sampleRate) + " Hz";
        row.words = std::to_string(words);
        // The cast keeps the fraction: 4000 words at 32000 Hz give 0.125 s.
        row.seconds = format("%.3f s", static_cast<double>(words) / t.sampleRate);
        row.loopStart = std::to_string(readSplitValue(sound.record.data() + kLoopStart));
        row.loopLength = std::to_string(readSplitValue(sound.record.data() + kLoopLength));
        row.keyFollow = t.keyFollow ? "on" : "off";
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string memoryCaption(const MemoryPlan& plan)
{
    const std::string used = std::to_string(plan.used()) + " of " + std::to_string(MemoryPlan::kCapacity)
                           + " words used (" + format("%.1f%%", 100.0 * MemoryPlan::share(plan.used())) + "), ";
    if (plan.fits())
        return used + std::to_string(plan.free()) + " free";
    // Over capacity free() is negative, so it is negated: -100 reads "100 too many".
    return used + std::to_string(-plan.free()) + " too many for a standard DSS-1";
}
