// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultisoundImport.h"

#include "Bandwidth.h"
#include "KeyLayout.h"
#include "KeyNames.h"
#include "MultisoundBuilder.h"
#include "Resampler.h"
#include "SampleQuantiser.h"
#include "UnrolledLoop.h"
#include "ShownText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {

// Input frames around a point that the converter's filter reaches: well beyond the half-length
// of the converter's filter at the DSS-1's ratios (a few hundred to some thousand frames).
constexpr std::size_t kFilterReach = 4096;

std::string fileName(const std::string& path)
{
    // Going through std::u8string makes the path's bytes count as UTF-8 on every platform; a plain
    // std::string would be read in the system's narrow encoding on Windows.
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    const std::u8string name = p.filename().u8string();
    return std::string(name.begin(), name.end());
}

// "+1.5 dB"; below a tenth of a decibel, with two decimals ("-0.04 dB").
std::string decibels(double db)
{
    char text[32];
    // The limit is 0.095 because 0.097 already prints as "+0.1" with one decimal, while 0.04 would
    // print as "+0.0". Exact zero keeps the one-decimal form.
    std::snprintf(text, sizeof text, std::abs(db) < 0.095 && db != 0 ? "%+.2f dB" : "%+.1f dB", db);
    return text;
}

// The frames of a source that its sound plays: up to the loop's end when it loops.
std::size_t playedFrames(const SoundSource& file, const std::optional<SourceLoop>& loop)
{
    // A loop that is empty or runs past the file's end counts as none here, so the whole file is
    // taken.
    return loop && loop->start < loop->end && loop->end <= file.frames() ? loop->end : file.frames();
}

} // namespace

std::string fileStem(const std::string& path)
{
    // Only the last extension goes: "Piano.C4.wav" gives "Piano.C4", so a key in the name is still
    // there for rootKeyFromFileName.
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    const std::u8string stem = p.stem().u8string();
    return std::string(stem.begin(), stem.end());
}

MultisoundImport::MultisoundImport(const std::vector<std::string>& paths, const Options& options)
{
    // The count is checked before the first file is opened, so a list that is too long fails
    // without any reading.
    if (paths.empty())
        throw std::runtime_error("A multisound needs at least one audio file.");
    if (paths.size() > 16)
        throw std::runtime_error("A DSS-1 multisound holds at most 16 sounds; " + std::to_string(paths.size())
                                 + " files were given.");
    for (const auto& path : paths) {
        Source source;
        source.file = std::make_unique<AudioFileReader>(path);
        sources.push_back(std::move(source));
    }
    open(options);
}

// Takes over the sources; from here on they go through the same open() as files read from paths,
// so both ways in share one set of rules for loops, root keys and key ranges.
MultisoundImport::MultisoundImport(std::vector<std::unique_ptr<SoundSource>> files, const Options& options)
{
    if (files.empty())
        throw std::runtime_error("A multisound needs at least one sound.");
    if (files.size() > 16)
        throw std::runtime_error("A DSS-1 multisound holds at most 16 sounds; " + std::to_string(files.size())
                                 + " were given.");
    for (auto& file : files) {
        Source source;
        source.file = std::move(file);
        sources.push_back(std::move(source));
    }
    open(options);
}

// Settles each source's loop, root key and key range first, then sorts and compares the sources
// with one another. The other methods rely on what it leaves: rising root keys with no two alike,
// and loops that are forward and lie within their sources.
void MultisoundImport::open(const Options& options)
{
    gainDb = options.gainDb;
    for (Source& source : sources) {
        // A copy, not a reference, because source.file may be replaced by an UnrolledLoop further
        // down while the messages still need the path.
        const std::string path = source.file->path();
        const std::string name = fileName(path);
        for (const auto& note : source.file->readingNotes())
            remarks.push_back(name + ": " + note);

        if (options.loops && source.file->loop()) {
            const SourceLoop loop = *source.file->loop();
            // Source.loop stays empty in this case, so the sound goes on as one that plays once
            // instead of failing the import.
            if (loop.start >= loop.end || loop.end > source.file->frames()) {
                remarks.push_back(name + ": its loop holds no samples and is left out");
            } else if (loop.kind != LoopKind::Forward) {
                remarks.push_back(name + (loop.kind == LoopKind::PingPong
                                              ? ": its ping-pong loop is written out as a forward loop of both ways"
                                              : ": its backward loop is written out reversed as a forward loop"));
                // This count needs the original frames and loop end, so it is taken before the
                // reader is moved into the UnrolledLoop.
                if (loop.end < source.file->frames())
                    remarks.push_back(name + ": the " + std::to_string(source.file->frames() - loop.end)
                                      + " frames after its loop are left out; a looping sound never plays them");
                source.file = std::make_unique<UnrolledLoop>(std::move(source.file));
                // Read again from the wrapper: the written-out loop has its own bounds, and those
                // of the original no longer apply to the samples that monoSamples() now gives.
                source.loop = source.file->loop();
            } else {
                source.loop = loop;
            }
        }
        // Bound only after the possible replacement above, so that the key, tuning and range come
        // from the source that is kept.
        const SoundSource& file = *source.file;

        // -1 stands for no key. A key outside 0 to 127 is treated just like a missing one and lets
        // the file's name decide.
        const int own = file.rootKey().value_or(-1);
        const bool hasOwn = own >= 0 && own <= 127;
        const int fromName = rootKeyFromFileName(fileStem(path)).value_or(-1);
        const bool hasName = fromName >= 0;
        double detune = 0;
        // The first that exists wins: the key given in the options, the instrument data's, the one
        // in the file name, then the fallback. Only the instrument data brings a detune with it;
        // under a given key that differs from the data's, the detune stays 0.
        if (options.rootKey) {
            source.rootKey = *options.rootKey;
            if (hasOwn && own == source.rootKey)
                detune = file.detuneCents(); // the data's tuning belongs to that key
            if (hasOwn && own != source.rootKey)
                remarks.push_back(name + ": its instrument data gives the root key " + keyName(own) + "; "
                                  + keyName(source.rootKey) + ", the key given, is used");
            else if (!hasOwn && hasName && fromName != source.rootKey)
                remarks.push_back(name + ": its name gives the root key " + keyName(fromName) + "; "
                                  + keyName(source.rootKey) + ", the key given, is used");
        } else if (hasOwn) {
            source.rootKey = own;
            detune = file.detuneCents();
            if (hasName && fromName != own)
                remarks.push_back(name + ": its instrument data gives the root key " + keyName(own) + ", its name "
                                  + keyName(fromName) + "; " + keyName(own) + ", the instrument data's, is used");
        } else if (hasName) {
            source.rootKey = fromName;
        } else if (options.fallbackRootKey) {
            source.rootKey = *options.fallbackRootKey;
        } else {
            throw std::runtime_error("The root key of " + shownName(path) + " is not known: its file holds no instrument data "
                                     "and its name no key such as \"C4\" or \"060\". Give one with --root.");
        }
        // Key and detune are replaced together because only the pair describes the pitch. This has
        // to come before the sort and the duplicate check, which must see the final keys.
        const RootAndDetune placed = nearestRootKey(source.rootKey, detune);
        source.rootKey = placed.rootKey;
        source.detuneCents = placed.detuneCents;
        source.keys = file.keyRange();
    }
    // Sorting puts equal keys side by side, so comparing neighbours finds every duplicate; being
    // stable, it names the two files in the order they were given.
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.rootKey < b.rootKey; });
    for (std::size_t i = 1; i < sources.size(); ++i)
        if (sources[i].rootKey == sources[i - 1].rootKey)
            throw std::runtime_error("The files " + shownName(sources[i - 1].file->path()) + " and " + shownName(sources[i].file->path())
                                     + " both have the root key " + keyName(sources[i].rootKey)
                                     + "; each sound of a multisound needs a root key of its own.");

    // Ranges are judged as a set, after the sort, so that roots and ranges run in the same order.
    // A source without a range takes part as an empty entry.
    if (std::any_of(sources.begin(), sources.end(), [](const Source& s) { return s.keys.has_value(); })) {
        std::vector<int> roots;
        std::vector<std::optional<KeyRange>> ranges;
        for (const auto& s : sources) {
            roots.push_back(s.rootKey);
            ranges.push_back(s.keys);
        }
        // Only success or failure matters here. On failure all ranges are dropped, even those that
        // would fit alone, since build() hands each remaining one on with its sound.
        if (!topKeysForRanges(roots, ranges)) {
            remarks.push_back("the key ranges that the files name overlap or do not rise with their root keys; the "
                              "sounds are placed by their root keys");
            for (auto& s : sources)
                s.keys.reset();
        }
    }

    // Needs a pass of its own: whether a sound without a loop is worth a remark depends on all the
    // others, whose loops are known only now.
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

// Works from the layouts alone, without reading or converting samples. resample() takes its word
// count from the same soundLayoutAtRate, so the sums match the words that build() makes for the
// sounds.
std::vector<RateNeed> MultisoundImport::wordsAtEachRate() const
{
    std::vector<RateNeed> needs;
    for (const int rate : kDss1SampleRates) {
        RateNeed need{rate, 0};
        for (const auto& s : sources)
            need.words += soundLayoutAtRate(s.file->frames(), s.file->sampleRate(), s.loop, rate, s.detuneCents).words;
        needs.push_back(need);
    }
    return needs;
}

// Reads the samples of every source on the first call and keeps the answer; that holds because the
// sources do not change after construction.
int MultisoundImport::sufficientRate()
{
    if (!enoughRate) {
        int rate = kDss1SampleRates.back();
        for (const auto& s : sources) {
            const std::vector<float> samples = s.file->monoSamples(playedFrames(*s.file, s.loop));
            // All sounds of a multisound share one rate, so the most demanding one decides: if one
            // sound needs 24000 and another 32000, the result is 32000.
            rate = std::max(rate, lowestRateKeeping(bandwidthHz(samples, s.file->sampleRate()), s.file->sampleRate()));
        }
        enoughRate = rate;
    }
    return *enoughRate;
}

// Fixes the layout first, then produces exactly the number of words it asks for, still as floats.
// Gain and quantising are left to the callers, because build() must see the peaks of all sounds
// before it can choose a gain.
MultisoundImport::Resampled MultisoundImport::resample(SoundSource& file, double detuneCents,
                                                       std::optional<SourceLoop> loop, int rate)
{
    Resampled result;
    result.layout = soundLayoutAtRate(file.frames(), file.sampleRate(), loop, rate, detuneCents);
    const SoundLayout& layout = result.layout;
    // Written as a negated "within range" so that a ratio that is NaN is refused too. At equal
    // rates nothing is converted and the ratio does not matter.
    if (file.sampleRate() != rate && !(layout.ratio >= Resampler::kMinRatio && layout.ratio <= Resampler::kMaxRatio))
        throw std::runtime_error("The sampling rate of " + shownName(file.path()) + " (" + std::to_string(file.sampleRate())
                                 + " Hz) is too far from " + std::to_string(rate)
                                 + " Hz to convert: the converter goes at most 256 times up or down.");
    const bool looped = layout.loop.has_value();
    // A looping sound is read only up to its loop's end, so that the repetitions appended below
    // follow directly on the loop's last frame.
    std::vector<float> samples = file.monoSamples(looped ? loop->end : file.frames());
    // A NaN or infinity would spread through the converter's filter over thousands of words.
    for (float& x : samples)
        if (!std::isfinite(x)) {
            x = 0.0f;
            ++result.notNumbers;
        }

    std::vector<float>& converted = result.samples;
    if (file.sampleRate() == rate) {
        converted = std::move(samples);
    } else if (!looped) {
        converted = Resampler::convert(samples, layout.ratio);
    } else {
        // The loop repeats behind itself for as far as the filter reaches (and as often as the
        // word loop holds it), so the converter sees the sound as it plays while it is held.
        const std::size_t loopStart = loop->start;
        const std::size_t loopFrames = loop->end - loop->start;
        const std::size_t sourceEnd = samples.size();
        samples.resize(sourceEnd + 2 * kFilterReach + layout.loopRepeats * loopFrames);
        // With a loop from 100 to 300, frame 300 gets the sample of frame 100, 301 that of 101,
        // and 500 that of 100 again. The modulo keeps this going however short the loop is.
        for (std::size_t i = sourceEnd; i < samples.size(); ++i)
            samples[i] = samples[loopStart + (i - sourceEnd) % loopFrames];
        const std::vector<float> all = Resampler::convert(samples, layout.ratio);

        // Word n of the loop is taken from the first repetition in which the converter has seen
        // nothing but the loop around it, at least kFilterReach frames past the loop's start.
        const std::size_t start = layout.loop->start;
        const std::size_t length = layout.loop->length;
        // The filter's reach counted in output words: at a ratio of 0.5, 4096 frames make 2048
        // words.
        const auto settled = static_cast<std::size_t>(std::ceil(static_cast<double>(kFilterReach) * layout.ratio));
        // The words before the loop come straight from the conversion; std::min guards against a
        // result shorter than the layout's loop start.
        converted.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(start, all.size())));
        for (std::size_t n = 0; n < length; ++n) {
            std::size_t at = n;
            // Moves on by whole loop lengths, rounded up, so the word keeps its place within the
            // loop. With settled = 2048 and length = 1000, word 0 is taken at 3000 and word 100 at
            // 2100. Words taken nearer the start would still carry the sound before the loop,
            // which is not heard on later rounds.
            if (at < settled)
                at += (settled - n + length - 1) / length * length;
            converted.push_back(start + at < all.size() ? all[start + at] : 0.0f);
        }
    }
    // Makes the count exact whichever branch ran: surplus words are cut and missing ones become
    // silence.
    converted.resize(layout.words, 0.0f);
    return result;
}

// Converts a single sound apart from build(): no gain is applied, so the level is not lowered for
// peaks beyond full scale, and the key range is the file's own, not one checked against other
// sounds.
NewSound MultisoundImport::convertSound(SoundSource& file, int rootKey, double detuneCents,
                                        std::optional<SourceLoop> loop, int rate, std::uint32_t ditherSeed)
{
    const Resampled resampled = resample(file, detuneCents, loop, rate);
    NewSound sound;
    sound.source = file.path();
    sound.words = quantiseTo12Bits(resampled.samples, ditherSeed);
    sound.rootKey = rootKey;
    // The layout can leave a detune of its own; it is added to the source's so that one fine tune
    // covers both.
    sound.fineTune = fineTuneForCents(detuneCents + resampled.layout.detuneCents);
    sound.loop = resampled.layout.loop;
    sound.keys = file.keyRange();
    return sound;
}

// Runs in two passes. The first converts all sounds and finds their common peaks, the second
// applies one gain to all and quantises, which keeps the sounds' levels relative to one another.
// All converted samples are therefore in memory at once.
Multisound MultisoundImport::build(const std::string& name, int rate, std::uint8_t number, const ProgressCallback& progress)
{
    std::uint32_t total = 0;
    for (const auto& s : sources)
        total += static_cast<std::uint32_t>(s.file->frames());
    std::uint32_t done = 0;
    std::vector<Resampled> converted;
    float highest = 0, lowest = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Source& s = sources[i];
        // The callback is asked before each sound; a false return ends the build with an
        // exception, and no multisound is returned.
        if (progress && !progress("Sound: " + fileName(s.file->path()), done, total, false))
            throw std::runtime_error("Cancelled.");
        converted.push_back(resample(*s.file, s.detuneCents, s.loop, rate));
        if (converted.back().notNumbers > 0)
            remarks.push_back(fileName(s.file->path()) + ": " + std::to_string(converted.back().notNumbers)
                              + (converted.back().notNumbers == 1 ? " sample is" : " samples are")
                              + " no number (NaN or infinite) and taken as 0");
        for (const float x : converted.back().samples) {
            // Both peaks start at 0, so highest is never negative and lowest never positive; the
            // gain below tests for 0 before dividing by them.
            highest = std::max(highest, x);
            lowest = std::min(lowest, x);
        }
        done += static_cast<std::uint32_t>(s.file->frames());
    }

    // A word reaches from -2048 to 2047 steps of 1/2048.
    double gain = 1.0;
    // A given gain is used as it stands, even if words clip; the second pass then reports how
    // many. Without one, the level is only ever lowered, never raised.
    if (gainDb) {
        gain = std::pow(10.0, *gainDb / 20.0);
    } else if (highest * 2048.0 >= 2047.5 || lowest * 2048.0 < -2048.5) {
        // The side that needs more reduction decides: peaks of 1.25 and -1.6 ask for about 0.80
        // and 0.625, so the gain is 0.625. The positive side aims at 2047 because it has one step
        // fewer than the negative.
        gain = std::min(highest > 0 ? 2047.0 / (highest * 2048.0) : 1.0, lowest < 0 ? -1.0 / lowest : 1.0);
        // The decibels are negated to read as a reduction, and substr(1) drops the plus sign.
        // Remarks are only ever appended, which InstrumentImport relies on when it copies the new
        // ones by index.
        remarks.push_back("the level is lowered by " + decibels(-20.0 * std::log10(gain)).substr(1)
                          + " so that no word clips");
    }

    std::vector<NewSound> sounds;
    // The sounds keep the root key order of open(); InstrumentImport::build writes top keys and
    // levels into the records by that index.
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        Resampled& r = converted[i];
        if (gain != 1.0)
            for (float& x : r.samples)
                x = static_cast<float>(x * gain);
        NewSound sound;
        sound.source = s.file->path();
        std::size_t clipped = 0;
        // A fixed base plus the index gives each sound its own seed and the same seed again when
        // the build is repeated.
        sound.words = quantiseTo12Bits(r.samples, 0x7AB2E100u + static_cast<std::uint32_t>(i), &clipped);
        if (clipped > 0)
            remarks.push_back(fileName(s.file->path()) + ": " + std::to_string(clipped) + " of "
                              + std::to_string(sound.words.size()) + " words clip at the gain of "
                              + decibels(gainDb.value_or(0)));
        sound.rootKey = s.rootKey;
        sound.fineTune = fineTuneForCents(s.detuneCents + r.layout.detuneCents);
        sound.loop = r.layout.loop;
        sound.keys = s.keys;
        sounds.push_back(std::move(sound));
    }
    Multisound multisound = buildMultisound(name, sounds, rate, number);
    // The multisound is already built, so the return value is ignored: cancelling has no effect at
    // this point.
    if (progress)
        progress("Done", total, total, true);
    return multisound;
}
