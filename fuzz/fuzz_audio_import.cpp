// SPDX-License-Identifier: GPL-3.0-or-later
// The audio import on arbitrary bytes, as import-wav runs it: the bytes as a file that libsndfile
// reads (WAV, AIFF, FLAC and the rest, with their "smpl", "inst" and "INST" instrument chunks),
// opened and placed on the keyboard, then built into a multisound at the lowest rate, when that
// fits the DSS-1's memory. A file is refused with a message or becomes a multisound whose one
// sound can be cut out and whose loop lies inside it; the reader's loop lies inside the file's
// samples, and a loop that holds some of them makes a looping sound.
#include "AudioFileReader.h"
#include "MultisoundImport.h"
#include "SplitValue.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace {

constexpr unsigned long long kMemoryWords = 0x40000;

#define require(condition)                                                                                              \
    do {                                                                                                                \
        if (!(condition)) {                                                                                             \
            std::fprintf(stderr, "The imported multisound breaks: %s\n", #condition);                                   \
            std::abort();                                                                                               \
        }                                                                                                               \
    } while (false)

// The file the input is written to, in a folder of this run's own, removed at its end.
struct Scratch {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tabrel-fuzz-audio-" + std::to_string(::getpid()));
    std::string file;
    Scratch()
    {
        std::filesystem::create_directories(folder);
        file = (folder / "input.wav").string();
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const std::string& inputPath()
{
    static const Scratch scratch;
    return scratch.file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(inputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        MultisoundImport::Options options;
        options.fallbackRootKey = 60; // a file without a root key is placed all the same
        bool loops = false;
        {
            AudioFileReader file(inputPath());
            if (const auto loop = file.loop()) {
                require(loop->end <= file.frames());
                loops = loop->start < loop->end;
            }
        }
        MultisoundImport import({inputPath()}, options);
        (void)import.notes();
        const std::vector<RateNeed> needs = import.wordsAtEachRate();
        if (needs.empty() || needs.back().words > kMemoryWords)
            return 0;
        const Multisound multisound = import.build("FUZZ    ", needs.back().rate, 0);
        require(multisound.soundCount() == 1);
        const Sound sound = multisound.extractSound(0);
        const int words = static_cast<int>(sound.pcmData.size() / 2);
        require(static_cast<unsigned long long>(words) == needs.back().words);
        const int loopStart = readSplitValue(sound.record.data() + MultisoundLayout::kLoopStart);
        const int loopLength = readSplitValue(sound.record.data() + MultisoundLayout::kLoopLength);
        require(loopStart >= 0 && loopLength > 0 && loopStart + loopLength <= words);
        require(loops == multisound.loopSwitch());
    } catch (const std::runtime_error&) {
        // refused with a message: what the program does with a file it cannot import (rates more
        // than 256 times apart among them, named with the file)
    }
    return 0;
}
