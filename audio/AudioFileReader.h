// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundSource.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An audio file to make a sound of, read with libsndfile (WAV, AIFF, FLAC and the other forms it
// knows). Opening reads the header and the instrument data only; the samples are decoded when
// asked for, so that the memory a multisound needs can be planned before any is decoded.
class AudioFileReader : public SoundSource {
public:
    // Throws std::runtime_error naming the file when it cannot be opened or is no audio file
    // libsndfile reads, or holds no samples.
    explicit AudioFileReader(const std::string& path);
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    const std::string& path() const override { return filePath; }
    int sampleRate() const override { return rate; }
    int channels() const override { return channelCount; }
    std::size_t frames() const override { return frameCount; }

    // From the file's instrument data (a WAV "smpl" chunk, an AIFF "INST" chunk), when it has some:
    // the root key, the detune that plays the file in tune in cents, and its first loop
    // (frames, end exclusive; forward, ping-pong or backward). A WAV file states how far above its root key it was recorded (the
    // pitch fraction), an AIFF file the detune to play it with: both come back as the latter.
    std::optional<int> rootKey() const override { return instrumentRoot; }
    double detuneCents() const override { return detune; }
    std::optional<SourceLoop> loop() const override { return firstLoop; }
    // The key range of an AIFF "INST" chunk or a WAV "inst" chunk (whose note and fine tune also
    // give the root key and detune of a file without a "smpl" chunk), when it is not all 128 keys.
    std::optional<KeyRange> keyRange() const override { return keys; }
    std::vector<std::string> readingNotes() const override { return notes; }

    // The first `count` frames (at most frames()), channels mixed to one with equal weight, full
    // scale -1 to 1. Throws std::runtime_error naming the file when its samples cannot be read.
    std::vector<float> monoSamples(std::size_t count) override;

private:
    struct Handle;
    std::unique_ptr<Handle> handle;
    std::string filePath;
    int rate = 0;
    int channelCount = 0;
    std::size_t frameCount = 0;
    std::optional<int> instrumentRoot;
    double detune = 0;
    std::optional<SourceLoop> firstLoop;
    std::optional<KeyRange> keys;
    std::vector<std::string> notes;
};
