// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoSystem.h"

#include "SplitValue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace MultisoundLayout;

namespace {

// Sampling-frequency codes of the sound records.
constexpr int kRate32k = 0;
constexpr int kRate24k = 1;
constexpr int kRate16k = 2;
constexpr int kRate48k = 3;

int rateOf(int code)
{
    switch (code) {
    case kRate32k: return 32000;
    case kRate24k: return 24000;
    case kRate16k: return 16000;
    default: return 48000;
    }
}

// Samples of one sound in the range -1 ... 1; `period` is the root key's period rounded to whole samples, so
// that a loop over whole periods joins without a click.
using Generator = std::function<std::vector<double>(int length, int period)>;

struct SoundRecipe {
    int topKey;
    int rootKey;
    int length;     // words
    int settled;    // first word from which the sound repeats period by period (loop region), or -1: no loop
    int rateCode;
    bool fixedPitch; // record byte 35 bit 6: does not follow the keyboard (the hats)
};

struct MultisoundRecipe {
    std::string name;
    bool loopSwitch;
    Generator generate;
    std::vector<SoundRecipe> sounds;
};

// A small deterministic noise source (a linear congruential generator), so the demo is the same every time.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    std::uint32_t state_;
};

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Band-limited sawtooth with a soft attack, then a steady tone.
std::vector<double> sawPad(int length, int period)
{
    std::vector<double> v(static_cast<std::size_t>(length));
    const int harmonics = std::max(1, std::min(24, period / 2 - 1));
    for (int n = 0; n < length; ++n) {
        double s = 0;
        for (int h = 1; h <= harmonics; ++h)
            s += std::sin(kTwoPi * h * n / period) / h;
        const double attack = std::min(1.0, n / 800.0);
        v[static_cast<std::size_t>(n)] = 0.45 * attack * s;
    }
    return v;
}

// Karplus-Strong plucked string: a burst of noise circulating in a damped delay line of one period.
std::vector<double> pluck(int length, int period)
{
    Noise noise(static_cast<std::uint32_t>(period) * 7919u);
    std::vector<double> v(static_cast<std::size_t>(length));
    for (int n = 0; n < length; ++n) {
        const auto i = static_cast<std::size_t>(n);
        if (n <= period)
            v[i] = 0.8 * noise.next();
        else
            v[i] = 0.996 * 0.5 * (v[i - static_cast<std::size_t>(period)] + v[i - static_cast<std::size_t>(period) - 1]);
    }
    return v;
}

// Sine with a touch of second harmonic and a short attack.
std::vector<double> sineBass(int length, int period)
{
    std::vector<double> v(static_cast<std::size_t>(length));
    for (int n = 0; n < length; ++n) {
        const double phase = kTwoPi * n / period;
        v[static_cast<std::size_t>(n)] = std::min(1.0, n / 200.0) * (0.8 * std::sin(phase) + 0.12 * std::sin(2 * phase));
    }
    return v;
}

// High-passed noise with an exponential decay; the period only sets how long it rings.
std::vector<double> noiseHat(int length, int /*period*/)
{
    Noise noise(static_cast<std::uint32_t>(length));
    std::vector<double> v(static_cast<std::size_t>(length));
    const double tau = length / 6.0;
    double previous = 0;
    for (int n = 0; n < length; ++n) {
        const double white = noise.next();
        v[static_cast<std::size_t>(n)] = 0.45 * (white - previous) * std::exp(-n / tau);
        previous = white;
    }
    return v;
}

// Two-operator FM bell whose brightness and level fall to a steady sustain after 1500 words.
std::vector<double> fmBell(int length, int period)
{
    std::vector<double> v(static_cast<std::size_t>(length));
    for (int n = 0; n < length; ++n) {
        const double fall = std::max(0.0, 1.0 - n / 1500.0);
        const double index = 0.5 + 3.0 * fall * fall;
        const double level = 0.35 + 0.5 * fall;
        const double phase = kTwoPi * n / period;
        v[static_cast<std::size_t>(n)] = level * std::sin(phase + index * std::sin(2 * phase));
    }
    return v;
}

const std::vector<MultisoundRecipe>& demoMultisounds()
{
    static const std::vector<MultisoundRecipe> recipes = {
        {"SAWPAD  ", true, sawPad,
         {{54, 48, 4000, 800, kRate32k, false}, {66, 60, 4000, 800, kRate32k, false}, {127, 72, 4000, 800, kRate32k, false}}},
        {"PLUCK   ", false, pluck,
         {{46, 40, 2500, -1, kRate24k, false}, {58, 52, 2500, -1, kRate24k, false},
          {70, 64, 2500, -1, kRate24k, false}, {127, 76, 2500, -1, kRate24k, false}}},
        {"SINEBASS", true, sineBass, {{41, 36, 3000, 200, kRate16k, false}, {127, 48, 3000, 200, kRate16k, false}}},
        {"NOISEHAT", false, noiseHat, {{43, 42, 2000, -1, kRate48k, true}, {127, 46, 4000, -1, kRate48k, true}}},
        {"FM BELL ", true, fmBell, {{65, 60, 3000, 1500, kRate32k, false}, {127, 72, 3000, 1500, kRate32k, false}}},
    };
    return recipes;
}

// 12-bit offset binary in transfer form: bits 0-4 in bits 2-6 of the first byte, bits 5-11 in the second.
void appendWord(ByteVector& pcm, double value)
{
    const long s = std::clamp(std::lround(2048.0 + value * 2047.0), 0L, 4095L);
    pcm.push_back(static_cast<std::uint8_t>((s & 0x1F) << 2));
    pcm.push_back(static_cast<std::uint8_t>((s >> 5) & 0x7F));
}

std::unique_ptr<Multisound> buildMultisound(const MultisoundRecipe& recipe, std::uint8_t number)
{
    auto m = std::make_unique<Multisound>();
    m->params.assign(kHeaderSize + kRecordSize * recipe.sounds.size(), 0);
    m->params[0] = number;
    std::copy(recipe.name.begin(), recipe.name.end(), m->params.begin() + kNameOffset);
    m->params[kSoundCountOffset] = static_cast<std::uint8_t>(recipe.sounds.size() | (recipe.loopSwitch ? 0x40 : 0));

    int start = 0;
    for (std::size_t i = 0; i < recipe.sounds.size(); ++i) {
        const SoundRecipe& s = recipe.sounds[i];
        const double frequency = 440.0 * std::pow(2.0, (s.rootKey - 69) / 12.0);
        const int period = std::max(2, static_cast<int>(std::lround(rateOf(s.rateCode) / frequency)));
        for (double value : recipe.generate(s.length, period))
            appendWord(m->mutablePcmData(), value);

        // A looped sound repeats the whole periods at its end; the others carry their last quarter as loop.
        int loopLength = s.length / 4;
        if (s.settled >= 0)
            loopLength = (s.length - s.settled) / period * period;

        std::uint8_t* record = m->params.data() + kHeaderSize + kRecordSize * i;
        record[kTopKey] = static_cast<std::uint8_t>(s.topKey);
        record[kRootKey] = static_cast<std::uint8_t>(s.rootKey);
        record[kFineTune] = 64;
        record[kLevel] = 64;
        writeSplitValue(record + kSoundWordLength, s.length);
        writeSplitValue(record + kSoundPlayStartAddress, start);
        writeSplitValue(record + 17, start + s.length - 1); // the sound's last word
        writeSplitValue(record + kLoopStart, start + s.length - loopLength);
        writeSplitValue(record + kLoopLength, loopLength);
        record[kFrequency] = static_cast<std::uint8_t>(s.rateCode | (s.fixedPitch ? 0x40 : 0));
        start += s.length;
    }
    writeSplitValue(m->params.data() + kLengthOffset, start);
    return m;
}

struct ProgramRecipe {
    const char* name;
    std::uint8_t multisound1;
    std::uint8_t multisound2;
};

// Multisound numbers: 0 SAWPAD, 1 PLUCK, 2 SINEBASS, 3 NOISEHAT, 4 FM BELL.
constexpr std::array<ProgramRecipe, System::kProgramCount> kPrograms = {{
    {"SAW PAD ", 0, 0}, {"PAD WIDE", 0, 0}, {"PAD+BELL", 0, 4}, {"PAD+BASS", 0, 2},
    {"PLUCKED ", 1, 1}, {"HARP-ISH", 1, 4}, {"KOTO-ISH", 1, 1}, {"PLK+PAD ", 1, 0},
    {"SINEBASS", 2, 2}, {"SUB BASS", 2, 2}, {"BASS+PLK", 2, 1}, {"BASS+SAW", 2, 0},
    {"HIHAT   ", 3, 3}, {"OPEN HAT", 3, 3}, {"HAT+BASS", 3, 2}, {"HAT+PLK ", 3, 1},
    {"FM BELL ", 4, 4}, {"BELL PAD", 4, 0}, {"BELL+PLK", 4, 1}, {"CELESTE ", 4, 4},
    {"GLASS   ", 4, 2}, {"CHIME   ", 4, 3}, {"SAW LEAD", 0, 1}, {"DUO SAW ", 0, 0},
    {"BASS/HAT", 2, 3}, {"PLK/BELL", 1, 4}, {"SOFT PAD", 0, 4}, {"NOISE FX", 3, 0},
    {"DEEP SUB", 2, 0}, {"STACCATO", 1, 2}, {"AMBIENT ", 0, 3}, {"DEMO END", 4, 2},
}};

} // namespace

SystemImage makeDemoSystem()
{
    SystemImage image;
    image.name = "Demo";
    const auto& recipes = demoMultisounds();
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        auto m = buildMultisound(recipes[i], static_cast<std::uint8_t>(i));
        image.multisoundList.push_back({m->name(), m->lengthInWords()});
        image.multisounds.push_back(std::move(m));
    }
    for (std::size_t k = 0; k < kPrograms.size(); ++k) {
        Program& program = image.programs[k];
        program.name = kPrograms[k].name;
        program.params[Program::kMultisound1] = kPrograms[k].multisound1;
        program.params[Program::kMultisound2] = kPrograms[k].multisound2;
    }
    return image;
}
