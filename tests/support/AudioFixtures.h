// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Audio files built by the tests themselves: RIFF WAVE files laid out byte by byte, with a
// "smpl" chunk (root key, pitch fraction, one forward loop) as samplers write it.
#include <cmath>
#include <numbers>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct WavLoop {
    std::uint32_t start = 0;
    std::uint32_t lastFrame = 0; // inclusive, as the smpl chunk stores it
};

struct WavSpec {
    int rate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples; // interleaved
    std::optional<int> rootKey;        // writes a smpl chunk when given
    std::uint32_t pitchFraction = 0;   // of a semitone, 0x80000000 = 50 cents
    std::optional<WavLoop> loop;
    std::uint32_t loopType = 0;            // the smpl chunk's: 0 forward, 1 ping-pong, 2 backward
    std::optional<std::pair<int, int>> instKeys; // writes an inst chunk (note 60) with these low and high notes
    std::uint32_t extraDataBytes = 0;      // the data chunk's size claims this many bytes more than follow
};

inline void appendLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string wavBytes(const WavSpec& spec)
{
    std::string fmt;
    appendLe(fmt, 1, 2);
    appendLe(fmt, static_cast<std::uint32_t>(spec.channels), 2);
    appendLe(fmt, static_cast<std::uint32_t>(spec.rate), 4);
    appendLe(fmt, static_cast<std::uint32_t>(spec.rate * spec.channels * 2), 4);
    appendLe(fmt, static_cast<std::uint32_t>(spec.channels * 2), 2);
    appendLe(fmt, 16, 2);
    std::string data;
    for (const std::int16_t s : spec.samples)
        appendLe(data, static_cast<std::uint16_t>(s), 2);
    std::string body = "WAVEfmt ";
    appendLe(body, static_cast<std::uint32_t>(fmt.size()), 4);
    body += fmt + "data";
    appendLe(body, static_cast<std::uint32_t>(data.size() + spec.extraDataBytes), 4);
    body += data;
    if (spec.instKeys) {
        body += "inst";
        appendLe(body, 7, 4);
        for (const int b : {60, 0, 0, spec.instKeys->first, spec.instKeys->second, 1, 127})
            body.push_back(static_cast<char>(b));
        body.push_back(0); // pad byte
    }
    if (spec.rootKey) {
        std::string smpl;
        appendLe(smpl, 0, 4);                                              // manufacturer
        appendLe(smpl, 0, 4);                                              // product
        appendLe(smpl, static_cast<std::uint32_t>(1000000000.0 / spec.rate), 4); // sample period, ns
        appendLe(smpl, static_cast<std::uint32_t>(*spec.rootKey), 4);
        appendLe(smpl, spec.pitchFraction, 4);
        appendLe(smpl, 0, 4); // SMPTE format
        appendLe(smpl, 0, 4); // SMPTE offset
        appendLe(smpl, spec.loop ? 1 : 0, 4);
        appendLe(smpl, 0, 4); // sampler data
        if (spec.loop) {
            appendLe(smpl, 0, 4); // cue point id
            appendLe(smpl, spec.loopType, 4);
            appendLe(smpl, spec.loop->start, 4);
            appendLe(smpl, spec.loop->lastFrame, 4);
            appendLe(smpl, 0, 4); // fraction
            appendLe(smpl, 0, 4); // play count: endless
        }
        body += "smpl";
        appendLe(body, static_cast<std::uint32_t>(smpl.size()), 4);
        body += smpl;
    }
    std::string file = "RIFF";
    appendLe(file, static_cast<std::uint32_t>(body.size()), 4);
    return file + body;
}

inline void writeWav(const std::string& path, const WavSpec& spec)
{
    std::ofstream out(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary); // UTF-8, as every path
    const std::string bytes = wavBytes(spec);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void appendBe(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A mono 16-bit AIFF file with an "INST" chunk whose sustain loop runs from marker 1 to marker 2.
struct AiffSpec {
    int rate = 24000;
    std::vector<std::int16_t> samples;
    int rootKey = 60;
    int detuneCents = 0;
    std::uint32_t loopStart = 0; // marker positions, between frames: the loop is [start, end)
    std::uint32_t loopEnd = 0;
};

inline std::string aiffBytes(const AiffSpec& spec)
{
    std::string comm;
    appendBe(comm, 1, 2);
    appendBe(comm, spec.samples.size(), 4);
    appendBe(comm, 16, 2);
    int exponent = 0; // 80-bit extended: 1.m * 2^exponent
    while ((2ull << exponent) <= static_cast<std::uint64_t>(spec.rate))
        ++exponent;
    appendBe(comm, 16383 + static_cast<std::uint64_t>(exponent), 2);
    appendBe(comm, static_cast<std::uint64_t>(spec.rate) << (63 - exponent), 8);

    std::string mark;
    appendBe(mark, 2, 2);
    for (const auto& [id, position] : {std::pair<int, std::uint32_t>{1, spec.loopStart}, {2, spec.loopEnd}}) {
        appendBe(mark, static_cast<std::uint64_t>(id), 2);
        appendBe(mark, position, 4);
        mark += std::string("\x01") + (id == 1 ? "b" : "e"); // a name of one character, even in all
    }
    std::string inst;
    inst.push_back(static_cast<char>(spec.rootKey));
    inst.push_back(static_cast<char>(static_cast<std::int8_t>(spec.detuneCents)));
    inst += std::string("\x00\x7F\x01\x7F", 4); // keys 0-127, velocities 1-127
    appendBe(inst, 0, 2);                       // gain
    appendBe(inst, 1, 2);                       // sustain loop: forward
    appendBe(inst, 1, 2);
    appendBe(inst, 2, 2);
    appendBe(inst, 0, 6); // no release loop

    std::string ssnd;
    appendBe(ssnd, 0, 8);
    for (const std::int16_t v : spec.samples)
        appendBe(ssnd, static_cast<std::uint16_t>(v), 2);

    std::string body = "AIFF";
    for (const auto& [id, chunk] : {std::pair<std::string, std::string>{"COMM", comm}, {"MARK", mark}, {"INST", inst},
                                    {"SSND", ssnd}}) {
        body += id;
        appendBe(body, chunk.size(), 4);
        body += chunk;
    }
    std::string file = "FORM";
    appendBe(file, body.size(), 4);
    return file + body;
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary); // UTF-8, as every path
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A sine of `hz` at `rate`, `frames` long, at `amplitude` of full scale, on every channel.
inline std::vector<std::int16_t> sineSamples(double hz, int rate, std::size_t frames, double amplitude = 0.5,
                                             int channels = 1)
{
    std::vector<std::int16_t> samples;
    samples.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(std::lround(v)));
    }
    return samples;
}
