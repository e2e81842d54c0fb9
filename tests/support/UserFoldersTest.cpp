// SPDX-License-Identifier: GPL-3.0-or-later
// A test program keeps the settings and the emulator's memory in folders of its own, not in those
// of the program that started it (ctest, a shell: the user's own).
#include "EmulatorMemoryFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <unistd.h>

namespace {

// The environment the parent process was started with.
std::map<std::string, std::string> parentEnvironment()
{
    // Entries end in NUL bytes, hence the binary read. If the file can't be opened, the text and
    // the map stay empty.
    std::ifstream in("/proc/" + std::to_string(::getppid()) + "/environ", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> values;
    for (std::size_t at = 0; at < all.size();) {
        // Without a final NUL, find gives npos and the minimum clamps it to the text's end. For
        // "A=1", NUL, "B=2", NUL, the entries start at 0 and 4, and the loop stops at 8.
        const std::size_t end = std::min(all.find('\0', at), all.size());
        const std::string entry = all.substr(at, end - at);
        // Splits at the first equals sign, so a value may itself contain more of them.
        if (const std::size_t equals = entry.find('='); equals != std::string::npos)
            values[entry.substr(0, equals)] = entry.substr(equals + 1);
        at = end + 1;
    }
    return values;
}

std::string own(const char* name)
{
    // An unset variable reads the same as an empty one.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool isUnder(const std::string& path, const std::filesystem::path& folder)
{
    // The trailing slash keeps a sibling such as /tmp/ab from counting as under /tmp/a. The
    // comparison is purely textual.
    const std::string base = folder.string() + "/";
    return path.rfind(base, 0) == 0;
}

TEST(UserFolders, ATestProgramKeepsItsSettingsAndEmulatorMemoryInFoldersOfItsOwn)
{
    if (!std::filesystem::exists("/proc/self/environ"))
        GTEST_SKIP() << "no /proc to read the parent's environment from";
    const auto parent = parentEnvironment();
    // Answers like getenv, with null for a missing name; the pointers it returns point into
    // parent, which must outlive their use.
    const auto inParent = [&](const char* name) -> const char* {
        const auto found = parent.find(name);
        return found != parent.end() ? found->second.c_str() : nullptr;
    };
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        SCOPED_TRACE(name);
        // A variable the parent lacks compares as empty, so this program's own must then be
        // non-empty.
        EXPECT_NE(own(name), inParent(name) != nullptr ? inParent(name) : "");
        EXPECT_TRUE(isUnder(own(name), temporary)) << own(name);
        EXPECT_TRUE(std::filesystem::is_directory(own(name)));
    }
    const std::string memory = builtInEmulatorMemoryPath();
    // The same function, given the parent's variables to look up, must arrive at a different path.
    EXPECT_NE(memory, builtInEmulatorMemoryPath(inParent));
    EXPECT_EQ(memory, own("XDG_DATA_HOME") + "/Tabrel/emulator.dssdsk");
}

} // namespace
