// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFontInstrument.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

// A zone's generators, with the global zone's as defaults.
struct Generators {
    // Indexed by generator number; an empty slot means the zone does not set that generator, which
    // differs from setting it to 0.
    std::array<std::optional<std::uint16_t>, 64> value{};

    void take(const SoundFontZone& zone)
    {
        // Numbers of 64 and above are dropped. When a generator occurs twice, the later one wins,
        // which is also how a zone's own values replace the global ones taken before them.
        for (const auto& g : zone.generators)
            if (g.oper < value.size())
                value[g.oper] = g.amount;
    }
    bool has(std::uint16_t oper) const { return value[oper].has_value(); }
    // Amounts are stored unsigned, so the cast restores the sign: 0xFFFF reads as -1. An unset
    // generator reads as 0, which adds nothing to the sums of tuning and offsets.
    int signedValue(std::uint16_t oper) const { return value[oper] ? static_cast<std::int16_t>(*value[oper]) : 0; }
    std::pair<int, int> range(std::uint16_t oper) const
    {
        // The low byte is the lowest key or velocity and the high byte the highest: 0x483C gives
        // 60 to 72. An unset range covers everything, so it does not narrow the other level's
        // range.
        if (!value[oper])
            return {0, 127};
        return {*value[oper] & 0xFF, *value[oper] >> 8};
    }
};

// A zone's generators: its global zone's (the first zone, when it selects no sample or
// instrument), overridden by its own.
std::vector<Generators> zoneGenerators(const std::vector<SoundFontZone>& zones, std::uint16_t selector)
{
    Generators global;
    std::vector<Generators> result;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        Generators own;
        own.take(zones[i]);
        // `selector` is the generator that names what a zone plays: the instrument at the preset
        // level, the sample at the instrument level. Every result therefore has it set, and the
        // caller may dereference it without a test.
        if (!own.has(selector)) {
            if (i == 0)
                global = own;
            continue; // a global zone, or a zone that plays nothing
        }
        // Starts from a copy of the global zone, so one zone's values never carry over into the
        // next.
        Generators merged = global;
        merged.take(zones[i]);
        result.push_back(merged);
    }
    return result;
}

std::string fileName(const std::string& path)
{
    // Going through u8string has the path's bytes taken as UTF-8 on every platform; a plain
    // std::string would be read in the system's code page on Windows.
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    const std::u8string name = p.filename().u8string();
    return std::string(name.begin(), name.end());
}

struct RawZone {
    InstrumentZone zone;
    // The sample's index and the lowest velocity are kept beside the zone because the stereo
    // pairing below compares them.
    std::size_t sample = 0;
    int lowVelocity = 0;
};

} // namespace

Instrument soundFontInstrument(const SoundFont& font, std::size_t presetIndex)
{
    // An index past the last preset throws std::out_of_range here.
    const SoundFontPreset& preset = font.presets.at(presetIndex);
    Instrument result;
    result.name = preset.name;
    const std::string file = fileName(font.path());
    bool scaleTuningDropped = false;

    std::vector<RawZone> raw;
    for (const Generators& p : zoneGenerators(preset.zones, sfgen::instrument)) {
        const std::size_t instrumentIndex = *p.value[sfgen::instrument];
        if (instrumentIndex >= font.instruments.size())
            throw std::runtime_error("The SoundFont " + font.path() + " cannot be read: the preset " + preset.name
                                     + " plays the instrument " + std::to_string(instrumentIndex) + " of "
                                     + std::to_string(font.instruments.size()) + ".");
        const SoundFontInstrument& instrument = font.instruments[instrumentIndex];
        for (const Generators& z : zoneGenerators(instrument.zones, sfgen::sampleID)) {
            const std::size_t sampleIndex = *z.value[sfgen::sampleID];
            if (sampleIndex >= font.samples.size())
                throw std::runtime_error("The SoundFont " + font.path() + " cannot be read: the instrument "
                                         + instrument.name + " plays the sample " + std::to_string(sampleIndex) + " of "
                                         + std::to_string(font.samples.size()) + ".");
            const SoundFontSample& s = font.samples[sampleIndex];
            RawZone r;
            r.sample = sampleIndex;
            InstrumentZone& zone = r.zone;
            zone.name = file + ": zone " + s.name;

            const auto [zLow, zHigh] = z.range(sfgen::keyRange);
            const auto [pLow, pHigh] = p.range(sfgen::keyRange);
            // A key sounds only where both levels allow it: 36 to 60 in the instrument and 48 to
            // 127 in the preset leave 48 to 60. The extra 127 is needed because a range's high
            // byte can reach 255.
            zone.lowKey = std::max(zLow, pLow);
            zone.highKey = std::min({zHigh, pHigh, 127});
            if (zone.lowKey > zone.highKey)
                continue; // the preset's keys and the instrument zone's do not meet
            const auto [zvLow, zvHigh] = z.range(sfgen::velRange);
            const auto [pvLow, pvHigh] = p.range(sfgen::velRange);
            r.lowVelocity = std::max(zvLow, pvLow);
            zone.highVelocity = std::min(zvHigh, pvHigh);
            if (r.lowVelocity > zone.highVelocity)
                continue;

            // Tested after the ranges, so a ROM sample in a zone that no key or velocity reaches
            // does not stop the import.
            if (s.type & 0x8000)
                throw std::runtime_error("The SoundFont " + font.path() + " cannot be read: its sample " + s.name
                                         + " lies in a sound card's memory (ROM), which the file does not hold.");
            // The coarse part counts in steps of 32768 data points: coarse 1 and fine -10 move an
            // address by 32758. The sum is signed and 64 bits wide, so a move to before the file's
            // first point shows as a negative number instead of wrapping.
            const auto offset = [&](std::uint16_t fine, std::uint16_t coarse) {
                return static_cast<long long>(z.signedValue(fine)) + 32768LL * z.signedValue(coarse);
            };
            const long long start = s.start + offset(sfgen::startAddrsOffset, sfgen::startAddrsCoarseOffset);
            const long long end = s.end + offset(sfgen::endAddrsOffset, sfgen::endAddrsCoarseOffset);
            // `end` is exclusive and may equal the number of data points. The two tests before the
            // cast make sure that `end` is positive when it becomes unsigned. samplesBetween
            // relies on this check, as it makes none itself.
            if (start < 0 || end <= start || static_cast<unsigned long long>(end) > font.dataPoints())
                throw std::runtime_error("The SoundFont " + font.path() + " cannot be read: its sample " + s.name
                                         + " (data points " + std::to_string(start) + " to " + std::to_string(end)
                                         + ") lies outside its " + std::to_string(font.dataPoints())
                                         + " data points.");
            // Keeps the rate above zero and within int for the cast below.
            if (s.sampleRate == 0 || s.sampleRate > 1000000)
                throw std::runtime_error("The SoundFont " + font.path() + " cannot be read: its sample " + s.name
                                         + " has the sample rate " + std::to_string(s.sampleRate) + ".");
            zone.sampleRate = static_cast<int>(s.sampleRate);
            zone.samples = font.samplesBetween(static_cast<std::size_t>(start), static_cast<std::size_t>(end));

            const int modes = z.value[sfgen::sampleModes] ? (*z.value[sfgen::sampleModes] & 3) : 0;
            if (modes == 1 || modes == 3) {
                // Loop points are counted from the start of the whole sample data, so the moved
                // `start` is taken off: a loop start of 1200 in a sample starting at 1000 becomes
                // 200.
                const long long loopStart = s.loopStart + offset(sfgen::startloopAddrsOffset, sfgen::startloopAddrsCoarseOffset) - start;
                const long long loopEnd = s.loopEnd + offset(sfgen::endloopAddrsOffset, sfgen::endloopAddrsCoarseOffset) - start;
                // A loop that fails this is dropped with a note, and the zone is kept without it.
                // The upper bound also means that the resize below can only shorten the samples.
                if (loopStart >= 0 && loopEnd > loopStart && loopEnd <= end - start) {
                    zone.loop = SourceLoop{static_cast<std::size_t>(loopStart), static_cast<std::size_t>(loopEnd)};
                    // Looping continuously, a zone never plays what follows its loop (the guard
                    // points players read past the loop's end): it is no loss to leave it out.
                    if (modes == 1)
                        zone.samples.resize(static_cast<std::size_t>(loopEnd));
                } else
                    result.notes.push_back(zone.name + ": its loop (" + std::to_string(loopStart) + " to "
                                           + std::to_string(loopEnd) + ") lies outside its sample and is left out");
            }

            // A sample of no pitch (255) plays from middle C, as players take it.
            int root = s.originalPitch <= 127 ? s.originalPitch : 60;
            // A value outside 0 to 127, such as -1, counts as not set and leaves the sample's own
            // pitch in force.
            if (z.has(sfgen::overridingRootKey) && z.signedValue(sfgen::overridingRootKey) >= 0
                && z.signedValue(sfgen::overridingRootKey) <= 127)
                root = z.signedValue(sfgen::overridingRootKey);
            // Unlike the ranges, the tunings of both levels add up. A coarse tune of 1 in the
            // instrument and -2 in the preset, a fine tune of 10 and a correction of -5 give -100
            // + 10 - 5 = -95 cents.
            const double cents = 100.0 * (z.signedValue(sfgen::coarseTune) + p.signedValue(sfgen::coarseTune))
                                 + z.signedValue(sfgen::fineTune) + p.signedValue(sfgen::fineTune) + s.pitchCorrection;
            zone.rootKey = root;
            zone.detuneCents = cents;
            // 0 gives every key the same pitch and 100 is the usual semitone. Other values only
            // set the flag, so that one note covers all such zones.
            if (z.has(sfgen::scaleTuning) && z.signedValue(sfgen::scaleTuning) == 0)
                zone.followsKeyboard = false;
            else if (z.has(sfgen::scaleTuning) && z.signedValue(sfgen::scaleTuning) != 100)
                scaleTuningDropped = true;
            // Only the instrument's part is held at 0 or above; the preset's is added as it
            // stands, so a negative one lowers the sum.
            zone.attenuationCb = std::max(0, z.signedValue(sfgen::initialAttenuation))
                                 + p.signedValue(sfgen::initialAttenuation);
            raw.push_back(std::move(r));
        }
    }

    // Stereo pairs: a left or right sample whose linked sample a zone on the same keys and
    // velocities plays is mixed with it into one zone.
    std::vector<bool> used(raw.size(), false);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (used[i])
            continue;
        const SoundFontSample& s = font.samples[raw[i].sample];
        if (s.type == 2 || s.type == 4) {
            // Looks only at later zones. Each zone before `i` has either been moved into the
            // result or been mixed into another, so its samples must not be read again.
            for (std::size_t j = i + 1; j < raw.size(); ++j) {
                const InstrumentZone& a = raw[i].zone;
                const InstrumentZone& b = raw[j].zone;
                // Equal lengths keep the mixing loop inside both buffers. The lengths compared are
                // those after the cut at the loop's end, so channels whose loops end at different
                // points can stay two zones.
                if (!used[j] && raw[j].sample == s.link && b.lowKey == a.lowKey && b.highKey == a.highKey
                    && b.highVelocity == a.highVelocity && raw[j].lowVelocity == raw[i].lowVelocity
                    && b.samples.size() == a.samples.size() && b.sampleRate == a.sampleRate) {
                    InstrumentZone& mixed = raw[i].zone;
                    // Halving the sum keeps it within the range of its inputs: 0.8 and 0.4 give
                    // 0.6. Loop, root key, tuning and attenuation stay those of the first zone.
                    for (std::size_t k = 0; k < mixed.samples.size(); ++k)
                        mixed.samples[k] = 0.5f * (mixed.samples[k] + b.samples[k]);
                    result.notes.push_back(mixed.name + " and " + font.samples[raw[j].sample].name
                                           + ": the left and right samples are mixed to one, as a DSS-1 sound is mono");
                    used[j] = true;
                    break;
                }
            }
        }
        result.zones.push_back(std::move(raw[i].zone));
    }
    if (scaleTuningDropped)
        result.notes.push_back(file + ": zones whose pitch follows the keyboard by other steps than semitones "
                                      "(scaleTuning) follow it by semitones on the DSS-1");
    if (result.zones.empty())
        throw std::runtime_error("The preset " + preset.name + " of the SoundFont " + font.path() + " plays no samples.");
    return result;
}

std::vector<std::size_t> presetsInOrder(const SoundFont& font)
{
    std::vector<std::size_t> order(font.presets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Presets with the same bank and number keep the file's order, since the sort is stable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto& pa = font.presets[a];
        const auto& pb = font.presets[b];
        return pa.bank != pb.bank ? pa.bank < pb.bank : pa.preset < pb.preset;
    });
    return order;
}

std::size_t findSoundFontPreset(const SoundFont& font, const std::string& text)
{
    const std::vector<std::size_t> order = presetsInOrder(font);
    // At most five digits, so that std::stoi cannot overflow. The test for empty text is needed
    // because all_of is true for no characters.
    const bool number = !text.empty() && text.size() <= 5
                        && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    if (number)
        for (const std::size_t i : order)
            if (font.presets[i].preset == std::stoi(text))
                return i;
    // Also reached by a number that no preset has, so a preset named "808" is found by its name.
    // An exact match in any bank comes before one that differs in case.
    for (const std::size_t i : order)
        if (font.presets[i].name == text)
            return i;
    const auto lower = [](std::string s) {
        for (auto& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const std::size_t i : order)
        if (lower(font.presets[i].name) == lower(text))
            return i;
    throw std::runtime_error("The SoundFont " + font.path() + " has no preset " + (number ? "numbered " : "named ")
                             + text + ".");
}
