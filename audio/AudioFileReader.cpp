// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFileReader.h"

#include "InputFile.h"
#include "ShownText.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

// libsndfile reads through our own file rather than opening the path itself: the path opens
// as UTF-8 on every system (wide on Windows), and only a regular file is read. Opening a FIFO
// would wait for a writer, and a device (/dev/zero, or CON and NUL on Windows) never ends.
struct AudioFileReader::Handle {
    std::unique_ptr<InputFile> input;
    sf_count_t position = 0;
    SNDFILE* file = nullptr;

    ~Handle()
    {
        if (file != nullptr)
            sf_close(file);
    }

    static Handle& of(void* user) { return *static_cast<Handle*>(user); }
    static sf_count_t getLength(void* user) { return static_cast<sf_count_t>(of(user).input->size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        Handle& h = of(user);
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? h.position : getLength(user);
        if (base + offset < 0)
            return -1;
        h.position = base + offset;
        return h.position;
    }
    static sf_count_t read(void* buffer, sf_count_t count, void* user)
    {
        Handle& h = of(user);
        if (count <= 0)
            return 0;
        try {
            const std::size_t got = h.input->readSomeAt(static_cast<std::uint64_t>(h.position), buffer,
                                                        static_cast<std::size_t>(count));
            h.position += static_cast<sf_count_t>(got);
            return static_cast<sf_count_t>(got);
        } catch (const FileReadError&) {
            return 0; // libsndfile reports a file that ends too soon
        }
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return of(user).position; }
};

namespace {

// A reason without its own full stop (libsndfile's mostly end with one), to go into a sentence.
std::string withoutFinalStop(std::string reason)
{
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

// The "inst" chunk of a RIFF WAVE file, which libsndfile skips: unshifted note, fine tune in
// cents (signed), gain, low and high note, low and high velocity, one byte each.
struct WaveInst {
    int note = 60;
    int fineTuneCents = 0;
    int lowNote = 0;
    int highNote = 127;
};

std::optional<WaveInst> waveInstChunk(const InputFile& input)
{
    std::uint8_t header[12];
    if (input.readSomeAt(0, header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::uint64_t at = 12;
    for (int chunks = 0; chunks < 4096 && at + 8 <= input.size(); ++chunks) {
        std::uint8_t chunk[8];
        if (input.readSomeAt(at, chunk, 8) != 8)
            return std::nullopt;
        const std::uint64_t size = chunk[4] | chunk[5] << 8 | chunk[6] << 16 | static_cast<std::uint64_t>(chunk[7]) << 24;
        if (std::memcmp(chunk, "inst", 4) == 0) {
            std::uint8_t inst[7];
            if (size < 7 || input.readSomeAt(at + 8, inst, 7) != 7)
                return std::nullopt;
            return WaveInst{inst[0], static_cast<std::int8_t>(inst[1]), inst[3], inst[4]};
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// libsndfile reads a file whose header claims more samples than follow as far as they go, and
// says so only in its log: "data : 2000 (should be 1200)" (WAV), " SSND : ... (should be ...)"
// (AIFF, whose chunk holds 8 bytes before its samples). The declared and the present sizes of
// the samples, in bytes.
std::optional<std::pair<std::uint64_t, std::uint64_t>> shortDataInLog(SNDFILE* file)
{
    std::string log(16384, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    log.resize(std::strlen(log.c_str()));
    std::size_t lineStart = 0;
    while (lineStart < log.size()) {
        std::size_t lineEnd = log.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = log.size();
        const std::string line = log.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        const std::size_t word = line.find_first_not_of(' ');
        if (word == std::string::npos || (line.compare(word, 4, "data") != 0 && line.compare(word, 4, "SSND") != 0))
            continue;
        unsigned long long declared = 0, present = 0;
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos
            && std::sscanf(line.c_str() + colon + 1, " %llu (should be %llu)", &declared, &present) == 2 && declared > present) {
            const unsigned long long header = line.compare(word, 4, "SSND") == 0 ? 8 : 0; // offset and block size
            if (present > header)
                return std::make_pair(declared - header, present - header);
        }
    }
    return std::nullopt;
}

} // namespace

AudioFileReader::AudioFileReader(const std::string& path) : handle(std::make_unique<Handle>()), filePath(path)
{
    try {
        handle->input = std::make_unique<InputFile>(path);
    } catch (const FileReadError& e) {
        throw std::runtime_error("Unable to open the audio file " + shownName(path) + ": " + withoutFinalStop(e.reason) + ".");
    }

    SF_VIRTUAL_IO io{&Handle::getLength, &Handle::seek, &Handle::read, &Handle::write, &Handle::tell};
    SF_INFO info{};
    handle->file = sf_open_virtual(&io, SFM_READ, &info, handle.get());
    if (handle->file == nullptr)
        throw std::runtime_error("The file " + shownName(path) + " is no audio file that Tabrel reads (WAV, AIFF or FLAC): "
                                 + withoutFinalStop(sf_strerror(nullptr)) + ".");
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0)
        throw std::runtime_error("The audio file " + shownName(path) + " holds no samples.");
    rate = info.samplerate;
    channelCount = info.channels;
    frameCount = static_cast<std::size_t>(info.frames);

    if (const auto shortData = shortDataInLog(handle->file)) {
        const auto declaredFrames = static_cast<unsigned long long>(
            static_cast<double>(shortData->first) / static_cast<double>(shortData->second) * static_cast<double>(frameCount));
        notes.push_back("the file is cut short: its header declares " + std::to_string(declaredFrames) + " frames, "
                        + std::to_string(frameCount) + " follow; those are imported");
    }

    const int type = info.format & SF_FORMAT_TYPEMASK;
    const bool isWave = type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_RF64;
    SF_INSTRUMENT instrument{};
    if (sf_command(handle->file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE) {
        if (instrument.basenote >= 0) // a char: 0-127 for a key
            instrumentRoot = instrument.basenote;
        // A WAV file states how far its pitch lies above the root, an AIFF file the detune.
        detune = isWave ? -instrument.detune : instrument.detune;
        if (!isWave && instrument.key_lo <= instrument.key_hi && (instrument.key_lo > 0 || instrument.key_hi < 127))
            keys = KeyRange{instrument.key_lo, instrument.key_hi};
        for (int i = 0; i < instrument.loop_count && i < 16; ++i) {
            const auto& l = instrument.loops[i];
            const LoopKind kind = l.mode == SF_LOOP_ALTERNATING ? LoopKind::PingPong
                                  : l.mode == SF_LOOP_BACKWARD  ? LoopKind::Backward
                                                                : LoopKind::Forward;
            if (l.mode != SF_LOOP_FORWARD && l.mode != SF_LOOP_ALTERNATING && l.mode != SF_LOOP_BACKWARD)
                continue;
            // libsndfile gives the end one past the loop's last frame (a WAV "smpl" chunk's own
            // end is that last frame); a loop may reach the end of the file, not beyond it.
            std::size_t end = l.end;
            if (end > frameCount) {
                notes.push_back("its loop ends at frame " + std::to_string(end) + ", past its " + std::to_string(frameCount)
                                + " frames; it is cut at the last frame");
                end = frameCount;
            }
            firstLoop = SourceLoop{std::min<std::size_t>(l.start, end), end, kind};
            break;
        }
    }
    if (isWave) {
        if (const auto inst = waveInstChunk(*handle->input)) {
            if (!instrumentRoot && inst->note <= 127) {
                instrumentRoot = inst->note;
                detune = inst->fineTuneCents;
            }
            if (inst->lowNote <= inst->highNote && inst->highNote <= 127 && (inst->lowNote > 0 || inst->highNote < 127))
                keys = KeyRange{inst->lowNote, inst->highNote};
        }
    }
}

AudioFileReader::~AudioFileReader() = default;

std::vector<float> AudioFileReader::monoSamples(std::size_t count)
{
    count = std::min(count, frameCount);
    if (sf_seek(handle->file, 0, SEEK_SET) < 0)
        throw std::runtime_error("The samples of the audio file " + shownName(filePath) + " cannot be read.");
    std::vector<float> mono(count);
    const std::size_t channels = static_cast<std::size_t>(channelCount);
    std::vector<float> block(4096 * channels);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t want = std::min<std::size_t>(4096, count - done);
        const sf_count_t got = sf_readf_float(handle->file, block.data(), static_cast<sf_count_t>(want));
        if (got <= 0)
            throw std::runtime_error("The audio file " + shownName(filePath) + " ends before its header says: "
                                     + std::to_string(done) + " of " + std::to_string(frameCount) + " frames.");
        for (std::size_t f = 0; f < static_cast<std::size_t>(got); ++f) {
            float sum = 0;
            for (std::size_t c = 0; c < channels; ++c)
                sum += block[f * channels + c];
            mono[done + f] = channels == 1 ? sum : sum / static_cast<float>(channels);
        }
        done += static_cast<std::size_t>(got);
    }
    return mono;
}
