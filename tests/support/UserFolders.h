// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every test program runs in user folders of its own: its settings, the built-in emulator's
// memory and whatever else a program keeps per user go to a fresh folder under the system's
// temporary directory, never to the folders of the user who runs the tests (whose stored MIDI
// channel, say, would change what a test sees, and whose emulator memory a Send would replace).
// Child programs started by a test inherit them.

#include "TestEnvironment.h"

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

class IsolatedUserFolders {
public:
    IsolatedUserFolders() : owner_(processId())
    {
        std::random_device random;
        std::error_code error;
        do
            root_ = std::filesystem::temp_directory_path() / ("tabrel-user-" + std::to_string(random()));
        while (!std::filesystem::create_directory(root_, error) && !error);
        const auto folder = [&](const char* name) {
            const std::filesystem::path path = root_ / name;
            std::filesystem::create_directories(path, error);
            const std::u8string text = path.u8string();
            return std::string(text.begin(), text.end());
        };
        setEnvironment("HOME", folder("home"));
        setEnvironment("XDG_CONFIG_HOME", folder("config"));
        setEnvironment("XDG_DATA_HOME", folder("data"));
        setEnvironment("XDG_CACHE_HOME", folder("cache"));
        setEnvironment("XDG_STATE_HOME", folder("state"));
        setEnvironment("APPDATA", folder("appdata"));
        setEnvironment("LOCALAPPDATA", folder("localappdata"));
    }
    ~IsolatedUserFolders()
    {
        // Not in a child that a test forked and that returned this far.
        if (processId() != owner_)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    IsolatedUserFolders(const IsolatedUserFolders&) = delete;
    IsolatedUserFolders& operator=(const IsolatedUserFolders&) = delete;

    const std::filesystem::path& root() const { return root_; }

private:
    static long processId()
    {
#ifdef _WIN32
        return static_cast<long>(_getpid());
#else
        return static_cast<long>(::getpid());
#endif
    }

    long owner_;
    std::filesystem::path root_;
};
