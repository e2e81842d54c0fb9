// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioFileReader.h"
#include "Multisound.h"
#include "MultisoundBuilder.h"
#include "RateChoice.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A multisound made from audio files, one sound per file, in two steps: the files are opened and
// placed on the keyboard first (which tells the words needed at every rate without decoding a
// sample), then the sounds are decoded, resampled to the one rate chosen and quantised.
class MultisoundImport {
public:
    struct Options {
        std::optional<int> fallbackRootKey; // for files whose instrument data and name give none
        bool loops = true;                  // false: every sound plays once, whatever the files say
    };

    // Opens every file and finds its root key: the file's instrument data, else a key in its name,
    // else the fallback; sorts the sounds by root key. Throws std::runtime_error naming the file
    // for a file that cannot be read or has no root key, and for two files of one root key.
    MultisoundImport(const std::vector<std::string>& paths, const Options& options);
    // The same from sources already open (the zones of an instrument file), each with its root key.
    MultisoundImport(std::vector<std::unique_ptr<SoundSource>> files, const Options& options);
    ~MultisoundImport();

    std::size_t soundCount() const { return sources.size(); }
    // What the import could not carry over although it goes ahead ("FILE: ..."), for warnings.
    const std::vector<std::string>& notes() const { return remarks; }

    // The words the multisound takes at each of the DSS-1's rates, highest rate first.
    std::vector<RateNeed> wordsAtEachRate() const;

    // The multisound at `rate`, numbered `number`. progress (may be empty) hears "Sound: FILE",
    // frames done and frames in all; it returns false to stop, and the import then throws
    // "Cancelled.".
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
        std::optional<SourceLoop> loop;
    };
    std::vector<Source> sources;
    std::vector<std::string> remarks;
};

// The file name of a path without its folder and extension ("Piano C4" for "/x/Piano C4.wav").
std::string fileStem(const std::string& path);
