// SPDX-License-Identifier: GPL-3.0-or-later
#include "Measure.h"
#include "Resampler.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace {

// Feeds generated tones and noise through the resampler and measures what comes out: pitch, level,
// length, alias rejection and channel separation. The sine helper supplies the tones, and the
// measuring functions compare output with input or with a computed figure. One-call conversions
// are tested first; the streaming test then drives the stateful object piece by piece and holds it
// to the one-call result.
std::vector<float> sine(double hz, double rate, std::size_t frames, float amplitude = 0.5f)
{
    std::vector<float> x(frames);
    for (std::size_t i = 0; i < frames; ++i)
        x[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return x;
}

} // namespace

TEST(Resampler, ConvertsBetweenRatesKeepingPitchLevelAndLength)
{
    const struct {
        double from, to, hz;
    } rows[] = {
        {44100, 32000, 1000}, {48000, 24000, 3000}, {22050, 48000, 440}, {96000, 16000, 2500}, {8000, 48000, 700},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        // As many frames as the source rate make one second, so the output must have exactly as
        // many frames as the target rate: 16000 for 96000 -> 16000.
        const std::vector<float> in = sine(row.hz, row.from, static_cast<std::size_t>(row.from)); // one second
        const std::vector<float> out = Resampler::convertRate(in, row.from, row.to);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(row.to));
        EXPECT_NEAR(cents(peakHz(out, 0, 8192, row.to), row.hz), 0.0, 1.0);
        // Only the middle half is measured, which leaves out the start and end, where the filter
        // reaches past the signal.
        const auto quarter = out.size() / 4;
        EXPECT_NEAR(rmsDb(out, quarter, 3 * quarter), rmsDb(in, in.size() / 4, 3 * in.size() / 4), 0.05);
    }
}

// What a file's conversion must keep and take away, as libsamplerate's best converter did (97 %
// of the band, 97 dB against aliases) or better: a tone at 95 % of the new half rate passes at its
// level, one above it (which would fold back into the band) is gone.
TEST(Resampler, BestKeepsTheBandAndStopsAliases)
{
    const struct {
        double from, to;
    } rows[] = {{44100, 16000}, {48000, 24000}, {44100, 32000}, {96000, 16000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        const std::vector<float> kept = Resampler::convertRate(sine(0.95 * row.to / 2, row.from, 65536), row.from, row.to);
        const auto q = kept.size() / 4;
        EXPECT_NEAR(rmsDb(kept, q, 3 * q), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.1);
        // For 44100 -> 16000 this tone is at 9600 Hz, above the new half rate of 8000, and would
        // fold back to 6400 Hz. The kept tone is at 7600 Hz.
        const std::vector<float> alias = Resampler::convertRate(sine(0.6 * row.to, row.from, 65536), row.from, row.to);
        EXPECT_LT(rmsDb(alias, q, 3 * q) - rmsDb(kept, q, 3 * q), -100.0);
    }
}

TEST(Resampler, StreamedInPiecesGivesWhatOneWholeConversionGives)
{
    std::mt19937 random(7);
    std::vector<float> in(20000);
    for (auto& s : in)
        s = std::uniform_real_distribution<float>(-0.5f, 0.5f)(random);
    const double ratio = 44100.0 / 24000.0;
    const std::vector<float> whole = Resampler::convert(in, ratio, 1, ResampleQuality::Medium);

    Resampler stream(1, ResampleQuality::Medium);
    stream.reset(ratio);
    std::vector<float> pieces;
    std::size_t read = 0;
    for (;;) {
        const std::size_t inCount = std::min<std::size_t>(in.size() - read, 1 + random() % 300);
        // At this ratio 300 input frames make about 551 output frames, so a buffer of 97 often
        // fills first. The input position must therefore advance by framesRead, not by inCount.
        float out[97];
        const bool end = read + inCount == in.size();
        const Resampler::Step step = stream.process(in.data() + read, inCount, out, std::size(out), ratio, end);
        read += step.framesRead;
        pieces.insert(pieces.end(), out, out + step.framesWritten);
        // Frames can still be due after the last input is read, so empty pieces with the end flag
        // follow until nothing more is written.
        if (end && read == in.size() && step.framesWritten == 0)
            break;
    }
    pieces.resize(whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        ASSERT_NEAR(pieces[i], whole[i], 1e-6f) << "frame " << i;
}

TEST(Resampler, KeepsChannelsApartAndRefusesRatiosBeyond256)
{
    std::vector<float> stereo;
    for (const float s : sine(500, 48000, 4800)) {
        stereo.push_back(s);
        stereo.push_back(0.0f);
    }
    const std::vector<float> out = Resampler::convert(stereo, 0.5, 2);
    ASSERT_EQ(out.size(), 4800u);
    float right = 0;
    // The samples are interleaved, so odd indices are the right channel, which went in as zeros
    // and must come out exactly zero.
    for (std::size_t i = 1; i < out.size(); i += 2)
        right = std::max(right, std::fabs(out[i]));
    EXPECT_EQ(right, 0.0f);

    EXPECT_THROW(Resampler::convert(stereo, 300.0, 2), std::invalid_argument);
    EXPECT_THROW(Resampler::convertRate(stereo, 0.0, 48000.0), std::invalid_argument);
    EXPECT_TRUE(Resampler::convert({}, 2.0).empty());
}
