// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HalfbandDecimator.h"
#include "PlayableMultisound.h"
#include "Resampler.h"

#include <array>
#include <cstddef>
#include <vector>

// Plays one held key of a multisound as the DSS-1 would, into mono float frames at an output
// rate: the sound whose key range holds the key, sped up or slowed down by root key, fine tune,
// sampling rate and key follow, at its level, looping while the key is held when the multisound's
// loop switch is on (and through the release), and faded out over a short release once let go.
// A sound that is not looped plays once to its end and then falls silent.
//
// Far above the root the source first passes halving low-pass stages until at most two words
// make one output frame, which keeps the converter's work per frame bounded; far below it, where
// the converter's 256:1 is not enough, words are interpolated in straight lines first. Once
// constructed, nothing allocates, so the audio thread may drive it.
class NoteRenderer {
public:
    static constexpr double kDefaultFadeSeconds = 0.02;

    // Fastest: its 80 % of the band and 97 dB of stop-band are beyond what 12-bit words hold.
    explicit NoteRenderer(double outputRate, ResampleQuality quality = ResampleQuality::Fastest);

    double outputRate() const { return rate; }

    // Starts the key. The multisound must outlive the note (until the next start or stop).
    // Returns false, and stays silent, when no sound's range holds the key.
    bool start(const PlayableMultisound& multisound, int key);
    // Lets the key go: the note fades to silence over fadeSeconds.
    void release(double fadeSeconds = kDefaultFadeSeconds);
    // Silent at once.
    void stop();

    bool active() const { return playing; }
    bool released() const { return releasing; }
    int key() const { return heldKey; }
    int soundIndex() const { return sound; }

    // Writes `frames` frames (silence once the note has ended).
    void render(float* out, std::size_t frames);
    // Adds `frames` frames to what `out` holds.
    void renderAdding(float* out, std::size_t frames);

private:
    std::size_t renderRaw(float* out, std::size_t frames);
    std::size_t fillInput();
    bool nextWord(float& value);
    std::size_t fillDecimated(std::size_t room);

    double rate;
    Resampler resampler;
    const PlayableSound* source = nullptr;
    bool looping = false;
    std::size_t position = 0;
    static constexpr int kMaxStages = 14;
    std::array<HalfbandDecimator, kMaxStages> stages{};
    std::size_t flushWords = 0; // zeros still to feed past the end, to carry the filters' last points out
    int decimationStages = 0;
    int interpolation = 1; // converter frames made between two source words
    int interpolationStep = 0;
    float previousWord = 0, nextWordValue = 0;
    bool haveNextWord = false;
    bool primed = false;
    double converterRatio = 1.0;
    float gain = 1.0f;
    bool playing = false;
    bool releasing = false;
    bool sourceEnded = false;
    int heldKey = -1;
    int sound = -1;
    std::size_t fadeFrames = 0, fadeLeft = 0;

    std::array<float, 256> input{};
    std::size_t inputUsed = 0, inputCount = 0;
    std::vector<float> scratch;
    std::array<float, 512> words{};
};

// The whole note: `key` held for heldSeconds, then faded over fadeSeconds (the frames of both).
// Empty of sound (all zero) when no sound's range holds the key.
std::vector<float> renderHeldKey(const PlayableMultisound& multisound, int key, double outputRate, double heldSeconds,
                                 double fadeSeconds = NoteRenderer::kDefaultFadeSeconds,
                                 ResampleQuality quality = ResampleQuality::Fastest);
