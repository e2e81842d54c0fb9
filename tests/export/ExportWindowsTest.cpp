// SPDX-License-Identifier: GPL-3.0-or-later
// Exports on Windows, where the narrow paths of the program are UTF-8 but the system's narrow
// file functions read the ANSI code page: a temporary folder under a user name beyond ASCII, and
// an archive in a folder of any name, work as anywhere else.
#include "ExportArchive.h"
#include "ExportFixtures.h"
#include "TestEnvironment.h"

#include <boost/filesystem/detail/utf8_codecvt_facet.hpp>
#include <boost/filesystem/path.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <locale>

namespace {

namespace fs = std::filesystem;

// Every export test reads the narrow paths it hands to Boost.Filesystem as UTF-8, as both programs
// set it up at their start (this file is compiled into the export tests on Windows only).
const bool utf8PathsForBoost = [] {
    boost::filesystem::path::imbue(std::locale(std::locale(), new boost::filesystem::detail::utf8_codecvt_facet));
    return true;
}();

// The number of entries the archive's end record states (-1 without one), the file opened by
// its wide path.
int entriesIn(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 12 > bytes.size())
        return -1;
    return static_cast<unsigned char>(bytes[end + 10]) | static_cast<unsigned char>(bytes[end + 11]) << 8;
}

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The temporary folder set to one of the test's own, and Boost.Filesystem reading narrow paths as
// UTF-8 as both programs set it up at their start; both undone at the end, whatever happens.
struct ProgramLikeSetUp {
    explicit ProgramLikeSetUp(const fs::path& temp)
        : previous(boost::filesystem::path::imbue(std::locale(std::locale(), new boost::filesystem::detail::utf8_codecvt_facet)))
    {
        const wchar_t* old = _wgetenv(L"TMP");
        hadTemp = old != nullptr;
        savedTemp = hadTemp ? utf8(fs::path(old)) : "";
        setEnvironment(kTempDirectoryVariable, utf8(temp));
    }
    ~ProgramLikeSetUp()
    {
        if (hadTemp)
            setEnvironment(kTempDirectoryVariable, savedTemp);
        else
            unsetEnvironment(kTempDirectoryVariable);
        boost::filesystem::path::imbue(previous);
    }
    std::locale previous;
    bool hadTemp = false;
    std::string savedTemp;
};

TEST(ExportWindows, TemporaryAndTargetFoldersOfAnyName)
{
    const fs::path scratch = fs::temp_directory_path() / ("tabrel-export-windows-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    const fs::path temp = scratch / u8"Temp of José ü 日本";
    const fs::path out = scratch / u8"Ausgabe – Klänge";
    fs::create_directories(temp);
    fs::create_directories(out);
    const ProgramLikeSetUp setUp(temp);

    const SystemImage image = makeVarietyImage();
    const std::string waves = utf8(out / u8"Wellen ä.zip");
    const std::string fonts = utf8(out / u8"Schriften ö.zip");
    // While the export runs, its files are in a folder of the temporary folder, under their names.
    std::vector<std::string> seen;
    EXPECT_EQ(exportWaveArchive(image, waves, [&](const std::string&, int, int) {
                  for (const auto& folder : fs::directory_iterator(temp))
                      for (const auto& file : fs::directory_iterator(folder.path()))
                          seen.push_back(utf8(file.path().filename()));
              }).entries,
              8);
    EXPECT_FALSE(seen.empty()) << "the export used another temporary folder";
    EXPECT_EQ(exportSoundFontArchive(image, fonts).entries, 3);
    EXPECT_EQ(entriesIn(out / u8"Wellen ä.zip"), 8);
    EXPECT_EQ(entriesIn(out / u8"Schriften ö.zip"), 3);
    EXPECT_TRUE(fs::is_empty(temp)) << "the temporary files are gone";

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace
