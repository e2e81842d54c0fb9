// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <span>
#include <vector>

struct SRC_STATE_tag;

// How much work the band-limited sinc interpolation does: Best for converting files (whole
// buffers go through the SoX resampler, libsoxr: about 120 dB of stop-band, 97 % of the band
// kept; streams through libsamplerate's best, 97 dB), Medium for playing (the same stop-band over 90 % of the
// band, several times faster), Fastest when speed matters most (80 % of the band).
enum class ResampleQuality { Best, Medium, Fastest };

// A sample-rate converter (libsamplerate, and libsoxr for whole buffers at Best) for interleaved float frames, whole buffers or streamed.
// A ratio is output frames per input frame, from 1/256 to 256. Streaming keeps the converter's
// state from call to call, so audio fed in pieces converts exactly as it would in one piece.
// process() and reset() never allocate, so a real-time audio thread may call them. One thread at
// a time.
class Resampler {
public:
    static constexpr double kMinRatio = 1.0 / 256.0;
    static constexpr double kMaxRatio = 256.0;

    // Throws std::runtime_error when the converter cannot be made.
    explicit Resampler(int channels = 1, ResampleQuality quality = ResampleQuality::Medium);
    ~Resampler();
    Resampler(Resampler&& other) noexcept;
    Resampler& operator=(Resampler&& other) noexcept;
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    int channels() const { return channelCount; }

    // Forgets all input so far; the next process() starts a new stream at this ratio at once.
    void reset(double ratio);

    struct Step {
        std::size_t framesRead = 0;
        std::size_t framesWritten = 0;
    };
    // Reads up to inFrames frames and writes up to outFrames. A ratio that differs from the last
    // one glides to it over this call's output. endOfInput says no more input follows after `in`:
    // the converter then drains what it holds; once a call with endOfInput writes nothing, the
    // stream is done. Throws std::invalid_argument for a ratio outside 1/256-256.
    Step process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames, double ratio,
                 bool endOfInput);

    // A whole buffer of interleaved frames at `ratio`: round(frames * ratio) frames come back.
    static std::vector<float> convert(std::span<const float> in, double ratio, int channels = 1,
                                      ResampleQuality quality = ResampleQuality::Best);
    // The same from one sampling rate to another, in Hz.
    static std::vector<float> convertRate(std::span<const float> in, double fromHz, double toHz, int channels = 1,
                                          ResampleQuality quality = ResampleQuality::Best);

private:
    SRC_STATE_tag* state = nullptr;
    int channelCount = 1;
    double lastRatio = 1.0;
};
