// SPDX-License-Identifier: GPL-3.0-or-later
#include "BuiltInEmulator.h"

#include "Dss1Emulator.h"
#include "EmulatorMemoryFile.h"
#include "EmulatorMidiDriver.h"
#include "Utf8Path.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace {

// The emulator whose memory is kept in a file: what the file could not keep of a use is the
// loss that the transfer which made it reports once its devices have closed.
class BuiltInEmulatorDriver : public EmulatorMidiDriver {
public:
    struct Loss {
        std::mutex mutex;
        std::optional<std::string> reason;
    };

    BuiltInEmulatorDriver(std::shared_ptr<Dss1Emulator> emulator, Use use, std::shared_ptr<Loss> loss)
        : EmulatorMidiDriver(std::move(emulator), std::move(use)), loss_(std::move(loss))
    {
    }

    std::optional<std::string> takeLoss() override
    {
        std::lock_guard lock(loss_->mutex);
        return std::exchange(loss_->reason, std::nullopt);
    }

private:
    std::shared_ptr<Loss> loss_;
};

} // namespace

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
    auto loss = std::make_shared<BuiltInEmulatorDriver::Loss>();
    EmulatorMidiDriver::Use use;
    use.begin = [memory, loss] {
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
        std::lock_guard lock(loss->mutex);
        loss->reason.reset(); // a use's loss is told by the transfer of that use only
    };
    // The writes end here: a change that the file could not keep is the user's to hear of (the
    // file keeps the System it held), not to find out at the next Receive.
    use.end = [memory, loss] {
        if (auto failure = memory->release()) {
            std::lock_guard lock(loss->mutex);
            loss->reason = std::move(failure);
        }
    };
    std::vector<std::unique_ptr<MidiDriver>> backends;
    backends.push_back(std::make_unique<BuiltInEmulatorDriver>(emulator, std::move(use), loss));
    return backends;
}
