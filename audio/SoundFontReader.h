// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A SoundFont 2 file as the import of a preset needs it: the presets and instruments with their
// zones' generators, the sample headers, and the 16-bit sample data (a 24-bit file's "sm24"
// chunk, the low bytes, is left aside). Every chunk is checked against the one that holds it and
// the file's end before it is read; a damaged file is refused with the check that failed.

struct SoundFontGenerator {
    std::uint16_t oper = 0;
    std::uint16_t amount = 0; // a signed or unsigned 16-bit value, or low and high byte of a range
};

// A preset's or instrument's zone: its generators in file order (modulators are not kept).
struct SoundFontZone {
    std::vector<SoundFontGenerator> generators;
};

struct SoundFontPreset {
    std::string name;
    int preset = 0;
    int bank = 0;
    std::vector<SoundFontZone> zones;
};

struct SoundFontInstrument {
    std::string name;
    std::vector<SoundFontZone> zones;
};

struct SoundFontSample {
    std::string name;
    std::uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0; // data points, ends exclusive
    std::uint32_t sampleRate = 0;
    std::uint8_t originalPitch = 60;
    std::int8_t pitchCorrection = 0; // cents
    std::uint16_t link = 0;
    std::uint16_t type = 1;          // 1 mono, 2 right, 4 left, 8 linked; 0x8000 and up: in ROM
};

class SoundFont {
public:
    // Reads the file at path. Throws std::runtime_error: "The SoundFont PATH cannot be read: REASON."
    explicit SoundFont(const std::string& path);
    // The same from bytes in memory; `path` only names the file in messages.
    SoundFont(std::vector<std::uint8_t> bytes, const std::string& path);

    const std::string& path() const { return filePath; }
    const std::string& name() const { return bankName; } // INAM; may be empty

    std::vector<SoundFontPreset> presets;         // without the closing "EOP" record
    std::vector<SoundFontInstrument> instruments; // without "EOI"
    std::vector<SoundFontSample> samples;         // without "EOS"

    std::size_t dataPoints() const { return smplBytes / 2; }
    // Data points [begin, end) as -1 to 1; begin <= end <= dataPoints() is the caller's to check.
    std::vector<float> samplesBetween(std::size_t begin, std::size_t end) const;

private:
    void parse();
    [[noreturn]] void fail(const std::string& reason) const;

    std::vector<std::uint8_t> bytes;
    std::string filePath;
    std::string bankName;
    std::size_t smplOffset = 0;
    std::size_t smplBytes = 0;
};

// Generator numbers the import reads.
namespace sfgen {
constexpr std::uint16_t startAddrsOffset = 0, endAddrsOffset = 1, startloopAddrsOffset = 2, endloopAddrsOffset = 3,
                        startAddrsCoarseOffset = 4, endAddrsCoarseOffset = 12, instrument = 41, keyRange = 43,
                        velRange = 44, startloopAddrsCoarseOffset = 45, initialAttenuation = 48,
                        endloopAddrsCoarseOffset = 50, coarseTune = 51, fineTune = 52, sampleID = 53,
                        sampleModes = 54, scaleTuning = 56, overridingRootKey = 58, endOper = 60;
} // namespace sfgen
