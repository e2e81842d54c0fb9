// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFileReader.h"

#include "InputFile.h"
#include "ShownText.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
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

    SF_INSTRUMENT instrument{};
    if (sf_command(handle->file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE) {
        if (instrument.basenote >= 0) // a char: 0-127 for a key
            instrumentRoot = instrument.basenote;
        const int type = info.format & SF_FORMAT_TYPEMASK;
        const bool pitchAboveRoot = type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_RF64;
        detune = pitchAboveRoot ? -instrument.detune : instrument.detune;
        for (int i = 0; i < instrument.loop_count && i < 16; ++i) {
            const auto& l = instrument.loops[i];
            if (l.mode == SF_LOOP_FORWARD) {
                // libsndfile gives the end one past the loop's last frame (a WAV "smpl" chunk's
                // own end is that last frame); a loop may reach the end of the file.
                forwardLoop = SourceLoop{l.start, std::min<std::size_t>(l.end, frameCount)};
                break;
            }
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
