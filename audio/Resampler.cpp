// SPDX-License-Identifier: GPL-3.0-or-later
#include "Resampler.h"

#include <samplerate.h>
#include <soxr.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Best gets here only when a Resampler object is constructed with it, since convert() sends whole
// buffers at Best to soxrConvert. A value outside the enum counts as Medium.
int converterType(ResampleQuality quality)
{
    switch (quality) {
    case ResampleQuality::Best:
        return SRC_SINC_BEST_QUALITY;
    case ResampleQuality::Fastest:
        return SRC_SINC_FASTEST;
    case ResampleQuality::Medium:
    default:
        return SRC_SINC_MEDIUM_QUALITY;
    }
}

void checkRatio(double ratio)
{
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // too.
    if (!(ratio >= Resampler::kMinRatio && ratio <= Resampler::kMaxRatio))
        throw std::invalid_argument("The sampling rates are too far apart to convert between them (ratio "
                                    + std::to_string(ratio) + ", at most 256 either way).");
}

} // namespace

Resampler::Resampler(int channels, ResampleQuality quality) : channelCount(channels)
{
    if (channels < 1)
        throw std::invalid_argument("A resampler needs at least one channel.");
    int error = 0;
    state = src_new(converterType(quality), channels, &error);
    // src_new signals failure with a null state and puts the reason in error. Nothing has to be
    // freed before the throw.
    if (state == nullptr)
        throw std::runtime_error(std::string("The sample-rate converter could not be started: ") + src_strerror(error));
}

Resampler::~Resampler()
{
    // A moved-from object holds null, so the converter is freed once, by its present owner.
    if (state != nullptr)
        src_delete(state);
}

// Takes over the converter together with its stream state, so a stream begun in other can go on
// here. The null left behind keeps the two destructors from freeing one state twice.
Resampler::Resampler(Resampler&& other) noexcept
    : state(std::exchange(other.state, nullptr)), channelCount(other.channelCount), lastRatio(other.lastRatio)
{
}

Resampler& Resampler::operator=(Resampler&& other) noexcept
{
    // Without this test, assigning an object to itself would delete the state it is about to keep.
    if (this != &other) {
        if (state != nullptr)
            src_delete(state);
        state = std::exchange(other.state, nullptr);
        channelCount = other.channelCount;
        lastRatio = other.lastRatio;
    }
    return *this;
}

void Resampler::reset(double ratio)
{
    checkRatio(ratio);
    src_reset(state);
    // src_set_ratio changes the ratio as a step, so a following process() at the same ratio has no
    // glide to make.
    src_set_ratio(state, ratio);
    lastRatio = ratio;
}

Resampler::Step Resampler::process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames,
                                   double ratio, bool endOfInput)
{
    checkRatio(ratio);
    SRC_DATA data{};
    data.data_in = in;
    data.data_out = out;
    data.input_frames = static_cast<long>(inFrames);
    data.output_frames = static_cast<long>(outFrames);
    data.end_of_input = endOfInput ? 1 : 0;
    data.src_ratio = ratio;
    if (const int error = src_process(state, &data); error != 0)
        throw std::runtime_error(std::string("The sample-rate conversion failed: ") + src_strerror(error));
    lastRatio = ratio;
    // The caller must advance by these counts, not by what it offered: a full output buffer can
    // leave input unread, and input can be taken in before any output appears.
    return {static_cast<std::size_t>(data.input_frames_used), static_cast<std::size_t>(data.output_frames_gen)};
}

namespace {

// A whole buffer through the SoX resampler: 20-bit precision (about 120 dB of stop-band) over 97 %
// of the band, linear phase, its delay taken out; several times faster than libsamplerate's best
// converter, which it betters (97 dB over 97 %).
std::vector<float> soxrConvert(std::span<const float> in, double ratio, int channels, std::size_t wanted)
{
    const std::size_t ch = static_cast<std::size_t>(channels);
    const std::size_t inFrames = in.size() / ch;
    // The 64 spare frames leave room for a result a little longer than wanted; done then says how
    // many were written.
    std::vector<float> out((wanted + 64) * ch);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    quality.passband_end = 0.97;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    std::size_t done = 0;
    // Rates of 1.0 in and ratio out give ratio output frames per input frame. The error is a text,
    // null on success.
    if (const soxr_error_t error = soxr_oneshot(1.0, ratio, static_cast<unsigned>(channels), in.data(), inFrames,
                                                nullptr, out.data(), out.size() / ch, &done, &io, &quality, nullptr))
        throw std::runtime_error(std::string("The sample-rate conversion failed: ") + error);
    // First cut to what was written, then brought to the length asked for: with wanted at 1000, a
    // done of 998 gains two silent frames and a done of 1003 loses its last three.
    out.resize(done * ch);
    out.resize(wanted * ch, 0.0f);
    return out;
}

} // namespace

// Best returns straight from the SoX path; the other qualities run a temporary Resampler until it
// is drained. Both give the same length, halves rounding up: 3 frames at 0.5 make 1.5, so 2 come
// back. Samples behind the last whole frame are ignored.
std::vector<float> Resampler::convert(std::span<const float> in, double ratio, int channels, ResampleQuality quality)
{
    checkRatio(ratio);
    // Has to precede the divisions by channels below.
    if (channels < 1)
        throw std::invalid_argument("A resampler needs at least one channel.");
    if (quality == ResampleQuality::Best)
        return soxrConvert(in, ratio, channels,
                           static_cast<std::size_t>(std::llround(static_cast<double>(in.size() / static_cast<std::size_t>(channels)) * ratio)));
    Resampler resampler(channels, quality);
    resampler.reset(ratio);
    const std::size_t ch = static_cast<std::size_t>(channels);
    const std::size_t inFrames = in.size() / ch;
    const auto wanted = static_cast<std::size_t>(std::llround(static_cast<double>(inFrames) * ratio));
    std::vector<float> out((wanted + 64) * ch);
    std::size_t read = 0, written = 0;
    for (;;) {
        // Each pass needs room to write: with none, process() would write nothing, which the test
        // at the end of the loop could take for a drained converter.
        if (written == out.size() / ch)
            out.resize(out.size() * 2);
        // endOfInput is true from the first pass because each call is offered all the input that
        // is left.
        const Step step = resampler.process(in.data() + read * ch, inFrames - read, out.data() + written * ch,
                                            out.size() / ch - written, ratio, true);
        read += step.framesRead;
        written += step.framesWritten;
        // Both conditions are needed: a pass may write nothing while still taking in input, and
        // once the input is used up the converter can still hold frames.
        if (step.framesWritten == 0 && read == inFrames)
            break;
    }
    // The converter's own count can differ from the rounded length by a frame; the caller gets
    // the length the two rates give (a missing last frame is silence).
    out.resize(wanted * ch, 0.0f);
    return out;
}

std::vector<float> Resampler::convertRate(std::span<const float> in, double fromHz, double toHz, int channels,
                                          ResampleQuality quality)
{
    // Checked before dividing, because two negative rates would give a positive ratio that
    // convert() accepts. NaN fails here as well.
    if (!(fromHz > 0 && toHz > 0))
        throw std::invalid_argument("A sampling rate must be above 0 Hz.");
    // From 48000 Hz to 32000 Hz the ratio is 2/3, so 300 frames become 200.
    return convert(in, toHz / fromHz, channels, quality);
}
