// Exports on Windows, where the narrow paths of the program are UTF-8 but the system's narrow
// file functions read the ANSI code page: a temporary folder under a user name beyond ASCII, and
// an archive in a folder of any name, work as anywhere else.
#include "ExportArchive.h"
#include "ExportFixtures.h"
#include "TestEnvironment.h"
#include "ZipFileAccess.h"

#include <unzip.h>

#include <boost/filesystem/detail/utf8_codecvt_facet.hpp>
#include <boost/filesystem/path.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>
#include <locale>

namespace {

namespace fs = std::filesystem;

// The entries of the archive, opened through the program's own UTF-8 file functions.
int entriesIn(const std::string& path)
{
    zlib_filefunc_def files = utf8FileFunctions();
    unzFile archive = unzOpen2(path.c_str(), &files);
    if (archive == nullptr)
        return -1;
    unz_global_info info{};
    const int entries = unzGetGlobalInfo(archive, &info) == UNZ_OK ? static_cast<int>(info.number_entry) : -1;
    unzClose(archive);
    return entries;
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
              }),
              8);
    EXPECT_FALSE(seen.empty()) << "the export used another temporary folder";
    EXPECT_EQ(exportSoundFontArchive(image, fonts), 3);
    EXPECT_EQ(entriesIn(waves), 8);
    EXPECT_EQ(entriesIn(fonts), 3);
    EXPECT_TRUE(fs::exists(out / u8"Wellen ä.zip"));
    EXPECT_TRUE(fs::is_empty(temp)) << "the temporary files are gone";

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace
