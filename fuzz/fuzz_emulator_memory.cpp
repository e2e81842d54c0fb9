// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in emulator's memory file on arbitrary bytes: the file the emulator is started with
// is taken (locked, read, loaded into the emulator) or refused with a message. Either way the
// file is left as it was: taking an existing file and letting it go unchanged writes nothing.
// A memory that was taken is one the instrument can hold: every sound of the System it gives a
// Receive can be cut out of its multisound.
#include "Dss1Emulator.h"
#include "EmulatorMemoryFile.h"
#include "InputFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace {

#define require(condition)                                                                                              \
    do {                                                                                                                \
        if (!(condition)) {                                                                                             \
            std::fprintf(stderr, "The emulator's memory file breaks: %s\n", #condition);                                \
            std::abort();                                                                                               \
        }                                                                                                               \
    } while (false)

// The file the input is written to, in a folder of this run's own, removed at its end.
struct Scratch {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tabrel-fuzz-memory-" + std::to_string(::getpid()));
    std::string file;
    Scratch()
    {
        std::filesystem::create_directories(folder);
        file = (folder / "emulator.dssdsk").string();
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const std::string& memoryPath()
{
    static const Scratch scratch;
    return scratch.file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    {
        std::ofstream out(memoryPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // One emulator for every input (making one synthesizes the demo System): a file that is
    // taken replaces its whole memory, one that is refused leaves it as it was.
    static const auto emulator = std::make_shared<Dss1Emulator>();
    {
        EmulatorMemoryFile memory(emulator, memoryPath());
        bool taken = false;
        try {
            memory.acquire();
            taken = true;
        } catch (const std::runtime_error&) {
            // refused with a message, the emulator left as it was
        }
        if (taken) {
            const SystemImage image = emulator->system();
            require(image.multisounds.size() == image.multisoundList.size());
            for (const auto& multisound : image.multisounds)
                for (int i = 0; i < multisound->soundCount(); ++i)
                    (void)multisound->extractSound(static_cast<std::uint8_t>(i));
            require(!memory.release().has_value());
        }
    }
    require(readWholeFile(memoryPath()) == bytes);
    return 0;
}
