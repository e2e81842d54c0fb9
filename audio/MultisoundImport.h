// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioFileReader.h"
#include "SoundSource.h"
#include "Multisound.h"
#include "MultisoundBuilder.h"
#include "RateChoice.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A multisound made from audio files (or other sound sources), one sound each, in two steps: the
// sources are opened and placed on the keyboard first (which tells the words needed at every rate
// without decoding a sample), then the sounds are decoded, resampled to the one rate chosen and
// quantised.
class MultisoundImport {
public:
    struct Options {
        std::optional<int> fallbackRootKey; // for files whose instrument data and name give none
        bool loops = true;                  // false: every sound plays once, whatever the files say
        std::optional<int> rootKey;         // the key the user gave: every sound's, whatever its file says
        std::optional<double> gainDb;       // none: lowered only as far as no word clips
    };

    // Opens every file and finds its root key: the one given, else the file's instrument data,
    // else a key in its name, else the fallback; a sound recorded more than half a semitone off
    // its root key moves to the nearest key (see nearestRootKey). Sorts the sounds by root key.
    // Throws std::runtime_error naming the file for a file that cannot be read or has no root key,
    // and for two files of one root key.
    MultisoundImport(const std::vector<std::string>& paths, const Options& options);
    // The same from sources already open (audio files, zones of an instrument file).
    MultisoundImport(std::vector<std::unique_ptr<SoundSource>> sources, const Options& options);
    ~MultisoundImport();

    std::size_t soundCount() const { return sources.size(); }
    // What the import could not carry over or changed although it goes ahead ("FILE: ..."), for
    // warnings. build() adds what it finds in the samples (the level lowered, words that clip,
    // samples that are no numbers).
    const std::vector<std::string>& notes() const { return remarks; }

    // The words the multisound takes at each of the DSS-1's rates, highest rate first.
    std::vector<RateNeed> wordsAtEachRate() const;

    // The lowest of the DSS-1's rates that keeps the bandwidth of every sound (see bandwidthHz and
    // lowestRateKeeping): what --rate auto stores at when it fits. Decodes every sound once.
    int sufficientRate();

    // The multisound at `rate`, numbered `number`. progress (may be empty) hears "Sound: FILE",
    // frames done and frames in all; it returns false to stop, and the import then throws
    // "Cancelled.". Without a gain in the options, a multisound that would clip anywhere is
    // lowered as a whole (the sounds keep their balance) just so far that no word clips.
    Multisound build(const std::string& name, int rate, std::uint8_t number, const ProgressCallback& progress = {});

    // One sound: the file's samples at `rate`, laid out as soundLayoutAtRate says. A looping sound
    // is resampled with its loop repeated behind it, and its loop words are taken where the
    // converter has seen only the loop, so that they repeat without a seam.
    static NewSound convertSound(SoundSource& file, int rootKey, double detuneCents,
                                 std::optional<SourceLoop> loop, int rate, std::uint32_t ditherSeed);

private:
    struct Source {
        std::unique_ptr<SoundSource> file;
        int rootKey = 60;
        double detuneCents = 0; // what the fine tune is to give back, within half a semitone
        std::optional<SourceLoop> loop;
        std::optional<KeyRange> keys;
    };
    struct Resampled {
        std::vector<float> samples;
        SoundLayout layout;
        std::size_t notNumbers = 0; // samples that were NaN or infinite, taken as 0
    };
    static Resampled resample(SoundSource& file, double detuneCents, std::optional<SourceLoop> loop, int rate);
    void open(const Options& options);

    std::vector<Source> sources;
    std::vector<std::string> remarks;
    std::optional<double> gainDb;
    std::optional<int> enoughRate;
};

// The file name of a path without its folder and extension ("Piano C4" for "/x/Piano C4.wav").
std::string fileStem(const std::string& path);
