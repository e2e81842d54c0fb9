// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SyntheticSystem.h"

#include <boost/filesystem.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// A System exercising every sample-rate code, loops at the edges, an empty loop, a loop reaching
// past its sound, the loop switch off, and two sounds of one multisound sharing a name.
inline SystemImage makeVarietyImage()
{
    return makeImage("Variety",
                     {makeMultisound("STRINGS1", {{300, 47, 36, 0, 300, 0x00, 64, 64},
                                                  {400, 71, 60, 120, 200, 0x01, 0, 40},
                                                  {500, 127, 84, 2, 2, 0x42, 127, 127}}),
                      makeMultisound("A.B/C:D ", {{256, 59, 48, 50, 0, 0x02, 64, 64}, // empty loop
                                                  {256, 127, 72, 200, 500, 0x03, 70, 20}}, // reaches past the end
                                     false),
                      makeMultisound("BASS", {{200, 40, 30, 0, 200, 0x01}, {220, 127, 30, 20, 100, 0x3F}})});
}

// A directory of the test's own, removed at the end.
class ScratchDirectory {
public:
    ScratchDirectory()
        : path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("tabrel-export-test-%%%%-%%%%"))
    {
        boost::filesystem::create_directories(path);
    }
    ~ScratchDirectory()
    {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string file(const std::string& name) const { return (path / name).string(); }

    const boost::filesystem::path path;
};

// Paths are UTF-8, as everywhere in the program (Windows would read a narrow one as ANSI).
inline std::filesystem::path utf8FsPath(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(utf8FsPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeTextFile(const std::string& path, const std::string& content)
{
    std::ofstream out(utf8FsPath(path), std::ios::binary);
    out << content;
}
