// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultisoundImport.h"

#include "KeyLayout.h"
#include "KeyNames.h"
#include "MultisoundBuilder.h"
#include "Resampler.h"
#include "SampleQuantiser.h"
#include "ShownText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace {

// Input frames around a point that the converter's filter reaches: well beyond the half-length
// of libsamplerate's best sinc filter at the DSS-1's ratios (a few hundred frames).
constexpr std::size_t kFilterReach = 4096;

std::string fileName(const std::string& path)
{
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    const std::u8string name = p.filename().u8string();
    return std::string(name.begin(), name.end());
}

} // namespace

std::string fileStem(const std::string& path)
{
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    const std::u8string stem = p.stem().u8string();
    return std::string(stem.begin(), stem.end());
}

MultisoundImport::MultisoundImport(const std::vector<std::string>& paths, const Options& options)
{
    if (paths.empty())
        throw std::runtime_error("A multisound needs at least one audio file.");
    if (paths.size() > 16)
        throw std::runtime_error("A DSS-1 multisound holds at most 16 sounds; " + std::to_string(paths.size())
                                 + " files were given.");
    for (const auto& path : paths) {
        Source source;
        source.file = std::make_unique<AudioFileReader>(path);
        const SoundSource& file = *source.file;
        if (file.rootKey() && *file.rootKey() <= 127)
            source.rootKey = *file.rootKey();
        else if (const auto fromName = rootKeyFromFileName(fileStem(path)))
            source.rootKey = *fromName;
        else if (options.fallbackRootKey)
            source.rootKey = *options.fallbackRootKey;
        else
            throw std::runtime_error("The root key of " + shownName(path) + " is not known: its file holds no instrument data "
                                     "and its name no key such as \"C4\" or \"060\". Give one with --root.");
        if (options.loops && file.loop()) {
            if (file.loop()->start < file.loop()->end)
                source.loop = file.loop();
            else
                remarks.push_back(fileName(path) + ": its loop holds no samples and is left out");
        }
        sources.push_back(std::move(source));
    }
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.rootKey < b.rootKey; });
    for (std::size_t i = 1; i < sources.size(); ++i)
        if (sources[i].rootKey == sources[i - 1].rootKey)
            throw std::runtime_error("The files " + shownName(sources[i - 1].file->path()) + " and " + shownName(sources[i].file->path())
                                     + " both have the root key " + keyName(sources[i].rootKey)
                                     + "; each sound of a multisound needs a root key of its own.");

    const bool anyLoop = std::any_of(sources.begin(), sources.end(), [](const Source& s) { return s.loop.has_value(); });
    for (const auto& s : sources) {
        if (anyLoop && !s.loop)
            remarks.push_back(fileName(s.file->path())
                              + ": it has no loop, but the multisound loops; its sound holds its last sample");
        if (s.loop && s.loop->end < s.file->frames())
            remarks.push_back(fileName(s.file->path()) + ": the "
                              + std::to_string(s.file->frames() - s.loop->end)
                              + " frames after its loop are left out; a looping sound never plays them");
    }
}

MultisoundImport::~MultisoundImport() = default;

std::vector<RateNeed> MultisoundImport::wordsAtEachRate() const
{
    std::vector<RateNeed> needs;
    for (const int rate : kDss1SampleRates) {
        RateNeed need{rate, 0};
        for (const auto& s : sources)
            need.words += soundLayoutAtRate(s.file->frames(), s.file->sampleRate(), s.loop, rate).words;
        needs.push_back(need);
    }
    return needs;
}

NewSound MultisoundImport::convertSound(SoundSource& file, int rootKey, double detuneCents,
                                        std::optional<SourceLoop> loop, int rate, std::uint32_t ditherSeed)
{
    const SoundLayout layout = soundLayoutAtRate(file.frames(), file.sampleRate(), loop, rate);
    const bool looped = layout.loop.has_value();
    std::vector<float> samples = file.monoSamples(looped ? loop->end : file.frames());

    std::vector<float> converted;
    if (file.sampleRate() == rate) {
        converted = std::move(samples);
    } else if (!looped) {
        converted = Resampler::convert(samples, layout.ratio);
    } else {
        // The loop repeats behind itself for as far as the filter reaches, so the converter
        // sees the sound as it plays while it is held.
        const std::size_t loopStart = loop->start;
        const std::size_t loopFrames = loop->end - loop->start;
        const std::size_t sourceEnd = samples.size();
        samples.resize(sourceEnd + 2 * kFilterReach);
        for (std::size_t i = sourceEnd; i < samples.size(); ++i)
            samples[i] = samples[loopStart + (i - sourceEnd) % loopFrames];
        const std::vector<float> all = Resampler::convert(samples, layout.ratio);

        // Word n of the loop is taken from the first repetition in which the converter has seen
        // nothing but the loop around it, at least kFilterReach frames past the loop's start.
        const std::size_t start = layout.loop->start;
        const std::size_t length = layout.loop->length;
        const auto settled = static_cast<std::size_t>(std::ceil(static_cast<double>(kFilterReach) * layout.ratio));
        converted.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(start, all.size())));
        for (std::size_t n = 0; n < length; ++n) {
            std::size_t at = n;
            if (at < settled)
                at += (settled - n + length - 1) / length * length;
            converted.push_back(start + at < all.size() ? all[start + at] : 0.0f);
        }
    }
    converted.resize(layout.words, 0.0f);

    NewSound sound;
    sound.source = file.path();
    sound.words = quantiseTo12Bits(converted, ditherSeed);
    sound.rootKey = rootKey;
    sound.fineTune = fineTuneForCents(detuneCents + layout.detuneCents);
    sound.loop = layout.loop;
    return sound;
}

Multisound MultisoundImport::build(const std::string& name, int rate, std::uint8_t number, const ProgressCallback& progress)
{
    std::uint32_t total = 0;
    for (const auto& s : sources)
        total += static_cast<std::uint32_t>(s.file->frames());
    std::uint32_t done = 0;
    std::vector<NewSound> sounds;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Source& s = sources[i];
        if (progress && !progress("Sound: " + fileName(s.file->path()), done, total, false))
            throw std::runtime_error("Cancelled.");
        sounds.push_back(convertSound(*s.file, s.rootKey, s.file->detuneCents(), s.loop, rate,
                                      0x7AB2E100u + static_cast<std::uint32_t>(i)));
        done += static_cast<std::uint32_t>(s.file->frames());
    }
    Multisound multisound = buildMultisound(name, sounds, rate, number);
    if (progress)
        progress("Done", total, total, true);
    return multisound;
}
