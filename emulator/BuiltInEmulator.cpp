// SPDX-License-Identifier: GPL-3.0-or-later
#include "BuiltInEmulator.h"

#include "Dss1Emulator.h"
#include "EmulatorMemoryFile.h"
#include "EmulatorMidiDriver.h"
#include "Utf8Path.h"

#include <filesystem>

std::vector<std::unique_ptr<MidiDriver>> builtInEmulatorBackend()
{
    return builtInEmulatorBackend(builtInEmulatorMemoryPath());
}

std::vector<std::unique_ptr<MidiDriver>> builtInEmulatorBackend(const std::string& memoryPath)
{
    auto emulator = std::make_shared<Dss1Emulator>();
    if (memoryPath.empty())
        return emulatorBackend(emulator);
    auto memory = std::make_shared<EmulatorMemoryFile>(emulator, memoryPath);
    EmulatorMidiDriver::Use use;
    use.begin = [memory] {
        // The user's data folder, made on first use as the XDG base directory rules ask:
        // the last level readable by its owner alone.
        const auto folder = utf8Path(memory->path()).parent_path();
        std::error_code error;
        if (!std::filesystem::exists(folder, error)) {
            std::filesystem::create_directories(folder.parent_path(), error);
            if (std::filesystem::create_directory(folder, error))
                std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        }
        memory->acquire();
    };
    use.end = [memory] { memory->release(); };
    return emulatorBackend(emulator, std::move(use));
}
