#include "AudioFileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

// libsndfile reads through our own stream rather than opening the path itself, so that a path
// in UTF-8 opens on every system (wide paths on Windows) and the file is closed by its owner.
struct AudioFileReader::Handle {
    std::ifstream stream;
    sf_count_t length = 0;
    SNDFILE* file = nullptr;

    ~Handle()
    {
        if (file != nullptr)
            sf_close(file);
    }

    static Handle& of(void* user) { return *static_cast<Handle*>(user); }
    static sf_count_t getLength(void* user) { return of(user).length; }
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        std::ifstream& in = of(user).stream;
        in.clear();
        const auto direction = whence == SEEK_SET ? std::ios::beg : whence == SEEK_CUR ? std::ios::cur : std::ios::end;
        in.seekg(offset, direction);
        return in ? static_cast<sf_count_t>(in.tellg()) : -1;
    }
    static sf_count_t read(void* buffer, sf_count_t count, void* user)
    {
        std::ifstream& in = of(user).stream;
        in.read(static_cast<char*>(buffer), count);
        const std::streamsize got = in.gcount();
        if (!in)
            in.clear(); // a short read at the end is no error for libsndfile
        return got;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user)
    {
        std::ifstream& in = of(user).stream;
        return static_cast<sf_count_t>(in.tellg());
    }
};

AudioFileReader::AudioFileReader(const std::string& path) : handle(std::make_unique<Handle>()), filePath(path)
{
    const std::filesystem::path fsPath(std::u8string(path.begin(), path.end()));
    // Only regular files: opening a FIFO would wait for a writer, and a device never ends.
    std::error_code statusError;
    const auto status = std::filesystem::status(fsPath, statusError);
    if (!statusError && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw std::runtime_error("Unable to open the audio file " + path + ": it is not a regular file.");
    handle->stream.open(fsPath, std::ios::binary);
    if (!handle->stream)
        throw std::runtime_error("Unable to open the audio file " + path + ".");
    handle->stream.seekg(0, std::ios::end);
    handle->length = static_cast<sf_count_t>(handle->stream.tellg());
    handle->stream.seekg(0, std::ios::beg);

    SF_VIRTUAL_IO io{&Handle::getLength, &Handle::seek, &Handle::read, &Handle::write, &Handle::tell};
    SF_INFO info{};
    handle->file = sf_open_virtual(&io, SFM_READ, &info, handle.get());
    if (handle->file == nullptr)
    {
        // libsndfile's reasons mostly end with a full stop of their own.
        std::string reason = sf_strerror(nullptr);
        while (!reason.empty() && (reason.back() == '.' || reason.back() == ' '))
            reason.pop_back();
        throw std::runtime_error("The file " + path + " is no audio file that Tabrel reads (WAV, AIFF or FLAC): " + reason + ".");
    }
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0)
        throw std::runtime_error("The audio file " + path + " holds no samples.");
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
        throw std::runtime_error("The samples of the audio file " + filePath + " cannot be read.");
    std::vector<float> mono(count);
    const std::size_t channels = static_cast<std::size_t>(channelCount);
    std::vector<float> block(4096 * channels);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t want = std::min<std::size_t>(4096, count - done);
        const sf_count_t got = sf_readf_float(handle->file, block.data(), static_cast<sf_count_t>(want));
        if (got <= 0)
            throw std::runtime_error("The audio file " + filePath + " ends before its header says: "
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
