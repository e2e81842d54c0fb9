// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportArchive.h"
#include "ExportFixtures.h"
#include "TempDirectory.h"
#include "TestEnvironment.h"
#include "ZipReading.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <regex>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = boost::filesystem;

namespace {

// Points the system temporary directory at a folder of the test's own, so the test can see that
// an export leaves nothing behind there.
class ExportArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv(kTempDirectoryVariable);
        oldTmpdir = old ? old : "";
        hadTmpdir = old != nullptr;
        fs::create_directories(tmp);
        setEnvironment(kTempDirectoryVariable, tmp.string());
    }
    void TearDown() override
    {
        if (hadTmpdir)
            setEnvironment(kTempDirectoryVariable, oldTmpdir);
        else
            unsetEnvironment(kTempDirectoryVariable);
    }
    std::size_t leftInTmp() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(tmp), fs::directory_iterator()));
    }
    std::vector<std::string> filesIn(const fs::path& dir) const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDirectory scratch;
    fs::path tmp = scratch.path / "tmp";
    fs::path out = scratch.path / "out";
    std::string oldTmpdir;
    bool hadTmpdir = false;
};

TEST_F(ExportArchiveTest, CreateTempDirectoryMakesAFreshRandomName)
{
    const fs::path a = createTempDirectory();
    const fs::path b = createTempDirectory();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.parent_path(), fs::temp_directory_path());
    EXPECT_TRUE(std::regex_match(a.filename().string(), std::regex("DSS-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}")))
        << a.filename();
    EXPECT_TRUE(fs::is_directory(a));
}

// Windows' temporary-folder lookup passes over a variable that names no folder and takes the
// next one (TEMP, then the user's profile), so this failure cannot be made to happen there.
#ifndef _WIN32
TEST_F(ExportArchiveTest, CreateTempDirectoryFailsWithTheSystemsReason)
{
    writeTextFile((scratch.path / "file").string(), "x");
    setEnvironment(kTempDirectoryVariable, (scratch.path / "file").string());
    try {
        createTempDirectory();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Could not create temporary directory: ", 0), 0u) << e.what();
    }
}
#endif

TEST_F(ExportArchiveTest, TempDirectoryRefusesUnsafeNamesAndReportsFailedWrites)
{
    fs::path where;
    {
        TempDirectory dir;
        where = dir.path();
        for (const char* name : {"../x.wav", "a/b.wav", "a\\b.wav", "..", "", "c:d.sf2"})
            EXPECT_THROW(dir.writeFile(name, [](std::ostream& out) { out << "x"; }), std::runtime_error) << name;
        try {
            dir.writeFile("full.wav", [](std::ostream& out) { out.setstate(std::ios::badbit); });
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            // The file and a reason after it.
            EXPECT_EQ(std::string(e.what()).rfind("Could not write the file " + (where / "full.wav").string() + ": ", 0), 0u)
                << e.what();
        }
        const fs::path written = dir.writeFile("ok.wav", [](std::ostream& out) { out << "data"; });
        EXPECT_EQ(readFile(written.string()), "data");
        EXPECT_EQ(filesIn(where).size(), 2u); // full.wav (empty) and ok.wav; nothing outside
        EXPECT_EQ(filesIn(scratch.path), (std::vector<std::string>{"tmp"}));
    }
    EXPECT_FALSE(fs::exists(where)); // an export that did not finish still leaves nothing
}

TEST_F(ExportArchiveTest, WaveArchiveHoldsLoopInfoThenEverySoundInOrder)
{
    fs::create_directories(out);
    const SystemImage image = makeImage("Sys", {makeMultisound("PIANO", {{100, 50, 48, 10, 80}, {50, 80, 60, 0, 50}, {30, 127, 72, 5, 0}}),
                                               makeMultisound("BASS.1", {{40, 60, 36, 0, 40}, {40, 127, 36, 8, 16}})});
    std::vector<std::string> progress;
    const std::string zip = (out / "songs.ZIP").string();
    EXPECT_EQ(exportWaveArchive(image, zip, [&](const std::string& text, int done, int total) {
                  progress.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + text);
              }).entries,
              6);
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"songs.ZIP"})); // exactly that path, no partial file left
    EXPECT_EQ(leftInTmp(), 0u);

    const auto entries = readZip(zip);
    EXPECT_EQ(entryNames(entries), (std::vector<std::string>{"LoopInfo.txt", "[PIANO   ]_C3.wav", "[PIANO   ]_C4.wav",
                                                             "[PIANO   ]_C5.wav", "[BASS.1  ]_C2.wav", "[BASS.1  ]_C2 (2).wav"}));
    EXPECT_EQ(entries[0].data, "Loop Information\r\n\r\n"
                               "[PIANO   ]_C3\r\n    start:  10\r\n    length: 80\r\n\r\n"
                               "[PIANO   ]_C4\r\n    start:  0\r\n    length: 50\r\n\r\n"
                               "[PIANO   ]_C5\r\n    start:  5\r\n    length: 0\r\n\r\n"
                               "[BASS.1  ]_C2\r\n    start:  0\r\n    length: 40\r\n\r\n"
                               "[BASS.1  ]_C2 (2)\r\n    start:  8\r\n    length: 16\r\n\r\n");
    // The two BASS.1 sounds share a root key, yet each entry holds its own sound.
    EXPECT_EQ(entries[4].data.size(), 44u + 80);
    EXPECT_NE(entries[4].data, entries[5].data);
    std::ostringstream second(std::ios::binary);
    image.multisounds[1]->extractSound(1).writeWav(second);
    EXPECT_EQ(entries[5].data, second.str());
    for (const auto& e : entries)
        EXPECT_EQ(e.dosDate, entries[0].dosDate);

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), "0/11 Writing [PIANO   ]_C3.wav");
    EXPECT_EQ(progress[5], "5/11 Packing LoopInfo.txt");
    EXPECT_EQ(progress.back(), "11/11 Done");
}

TEST_F(ExportArchiveTest, EmptySystemGivesLoopInfoAloneOrNoSoundFontArchive)
{
    fs::create_directories(out);
    const SystemImage image = makeImage("Empty", {});
    const std::string zip = (out / "e.zip").string();
    EXPECT_EQ(exportWaveArchive(image, zip).entries, 1);
    const auto entries = readZip(zip);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].data, "Loop Information\r\n\r\n");

    const std::string sf2 = (out / "s.zip").string();
    EXPECT_EQ(exportSoundFontArchive(image, sf2).entries, 0);
    EXPECT_FALSE(fs::exists(sf2));
    EXPECT_EQ(leftInTmp(), 0u);
}

TEST_F(ExportArchiveTest, SoundFontArchiveNamesFilesSafelyAndUniquely)
{
    fs::create_directories(out);
    const SystemImage image = makeImage("Sys", {makeMultisound("A.B.C", {{64, 127, 60, 0, 64}}),
                                               makeMultisound("A_B_C", {{64, 127, 60, 0, 64}}),
                                               makeMultisound("../x/:\\", {{64, 127, 60, 0, 64}}),
                                               makeMultisound("CON", {{64, 127, 60, 0, 64}})});
    const std::string zip = (out / "fonts.zip").string();
    EXPECT_EQ(exportSoundFontArchive(image, zip).entries, 4);
    const auto entries = readZip(zip);
    EXPECT_EQ(entryNames(entries),
              (std::vector<std::string>{"A_B_C   .sf2", "A_B_C    (2).sf2", "___x___ .sf2", "_CON     .sf2"}));
    std::ostringstream first(std::ios::binary);
    image.multisounds[0]->writeSoundFont(first);
    EXPECT_EQ(entries[0].data, first.str());
    EXPECT_EQ(leftInTmp(), 0u);
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"fonts.zip"}));
}

TEST_F(ExportArchiveTest, UnsafeSoundNamesStayInsideTheArchive)
{
    fs::create_directories(out);
    const SystemImage image = makeImage("Sys", {makeMultisound("../..\x01/", {{32, 127, 60, 0, 32}})});
    const std::string zip = (out / "w.zip").string();
    EXPECT_EQ(exportWaveArchive(image, zip).entries, 2);
    EXPECT_EQ(entryNames(readZip(zip)), (std::vector<std::string>{"LoopInfo.txt", "[.._..__ ]_C4.wav"}));
    EXPECT_EQ(filesIn(scratch.path), (std::vector<std::string>{"out", "tmp"}));
}

TEST_F(ExportArchiveTest, AFailedExportLeavesTheTargetAsItWasAndNoTemporaryFiles)
{
    fs::create_directories(out);
    const SystemImage image = makeVarietyImage();
    const struct {
        const char* what;
        std::string zipPath;
    } rows[] = {
        {"missing folder", (out / "missing" / "x.zip").string()},
        {"target is a folder", out.string()},
        {"no path", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_THROW(exportWaveArchive(image, row.zipPath), std::runtime_error);
        EXPECT_THROW(exportSoundFontArchive(image, row.zipPath), std::runtime_error);
        EXPECT_EQ(leftInTmp(), 0u);
        EXPECT_EQ(filesIn(out), std::vector<std::string>{});
    }

#ifndef _WIN32
    // An existing archive survives a failure untouched (one to come before any file is written,
    // which only a temporary folder that is no folder gives; see above).
    const std::string existing = (out / "keep.zip").string();
    writeTextFile(existing, "old archive");
    setEnvironment(kTempDirectoryVariable, (scratch.path / "file").string());
    writeTextFile((scratch.path / "file").string(), "not a directory");
    try {
        exportWaveArchive(image, existing);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Could not create temporary directory: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(readFile(existing), "old archive");
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"keep.zip"}));
#endif
}

TEST_F(ExportArchiveTest, AnExportStoppedByItsProgressCallbackCleansUp)
{
    // The command-line tool stops an export on Ctrl+C by throwing from the progress callback.
    fs::create_directories(out);
    const std::string zip = (out / "keep.zip").string();
    writeTextFile(zip, "old archive");
    const SystemImage image = makeVarietyImage();
    for (int stopAt : {0, 3, 7, 9, 13}) { // while writing files, and while packing them
        SCOPED_TRACE(stopAt);
        const auto stop = [&](const std::string&, int done, int) {
            if (done == stopAt)
                throw std::runtime_error("cancelled");
        };
        EXPECT_THROW(exportWaveArchive(image, zip, stop), std::runtime_error);
        if (stopAt < 6) {
            EXPECT_THROW(exportSoundFontArchive(image, zip, stop), std::runtime_error);
        }
        EXPECT_EQ(leftInTmp(), 0u);
        EXPECT_EQ(filesIn(out), (std::vector<std::string>{"keep.zip"}));
        EXPECT_EQ(readFile(zip), "old archive");
    }
}

TEST_F(ExportArchiveTest, ASuccessfulExportReplacesAnExistingArchive)
{
    // A folder whose name is not ASCII: the archive is opened by its UTF-8 path.
    const fs::path folder = out / "\xC3\x9C" "bungen \xC3\xA9t\xC3\xA9";
    fs::create_directories(folder);
    const std::string zip = (folder / "a.zip").string();
    writeTextFile(zip, "old archive");
    EXPECT_EQ(exportSoundFontArchive(makeVarietyImage(), zip).entries, 3);
    EXPECT_EQ(readZip(zip).size(), 3u);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"a.zip"}));
}

TEST_F(ExportArchiveTest, ACleanUpThatFailsAfterTheArchiveIsInPlaceIsAWarning)
{
    // A virus scanner holding a file keeps the temporary folder from being deleted; a file that
    // appears in it while the archive is packed does the same here.
    fs::create_directories(out);
    const std::string zip = (out / "w.zip").string();
    const SystemImage image = makeVarietyImage();
    const auto holdAFile = [&](const std::string& text, int, int) {
        if (text == "Packing LoopInfo.txt")
            for (const auto& entry : fs::directory_iterator(tmp))
                writeTextFile((entry.path() / "held by a scanner").string(), "x");
    };
    const ExportResult result = exportWaveArchive(image, zip, holdAFile);
    EXPECT_EQ(result.entries, 8);
    EXPECT_EQ(readZip(zip).size(), 8u);
    ASSERT_EQ(result.warnings.size(), 1u);
#ifdef _WIN32
    const std::regex expected("The temporary folder .*\\\\DSS-[0-9a-f-]{14} could not be deleted: .*\\. A later export removes it\\.");
#else
    const std::regex expected("The temporary folder .*/DSS-[0-9a-f-]{14} could not be deleted: Directory not empty\\. "
                              "A later export removes it\\.");
#endif
    EXPECT_TRUE(std::regex_match(result.warnings[0], expected))
        << result.warnings[0];
    EXPECT_EQ(leftInTmp(), 1u);

    // Its exporter is gone, so the next export removes the folder.
    EXPECT_TRUE(exportSoundFontArchive(image, zip).warnings.empty());
    EXPECT_EQ(leftInTmp(), 0u);
}

TEST_F(ExportArchiveTest, TemporaryFoldersOfExportsThatAreGoneAreSwept)
{
    fs::create_directories(out);
    // An export killed while it writes its files.
#ifdef _WIN32
    // What one leaves on Windows: its folder with a file, held by no one once the process ended.
    fs::create_directories(tmp / "DSS-0123-4567-89ab");
    writeTextFile((tmp / "DSS-0123-4567-89ab" / "a.wav").string(), "half");
#else
    const pid_t child = ::fork();
    if (child == 0) {
        TempDirectory killed;
        killed.writeFile("a.wav", [](std::ostream& o) { o << "half"; });
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
#endif
    ASSERT_EQ(leftInTmp(), 1u);
    // An export at work, and folders that are not an export's.
    TempDirectory working;
    fs::create_directories(tmp / "DSS-not-ours");
    writeTextFile((tmp / "DSS-0000-0000-0000").string(), "a file, not a folder");

    const std::string zip = (out / "s.zip").string();
    EXPECT_EQ(exportSoundFontArchive(makeVarietyImage(), zip).entries, 3);
    std::vector<std::string> expected = {"DSS-0000-0000-0000", "DSS-not-ours", working.path().filename().string()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesIn(tmp), expected);
}

// Links and permissions are POSIX's; the Windows replace is checked in SafeSaveWindowsTest.
#ifndef _WIN32
TEST_F(ExportArchiveTest, TheArchiveReplacesItsTargetLikeEveryFileThisProgramWrites)
{
    // Through a link to a file that does not exist yet, the file is made and the link stays; an
    // archive replaced keeps its permissions.
    fs::create_directories(out / "archives");
    fs::create_symlink("archives/new.zip", out / "link.zip");
    EXPECT_EQ(exportWaveArchive(makeVarietyImage(), (out / "link.zip").string()).entries, 8);
    EXPECT_TRUE(fs::is_symlink(out / "link.zip"));
    EXPECT_EQ(readZip((out / "archives" / "new.zip").string()).size(), 8u);

    const std::string kept = (out / "kept.zip").string();
    writeTextFile(kept, "old archive");
    ::chmod(kept.c_str(), 0640);
    EXPECT_EQ(exportSoundFontArchive(makeVarietyImage(), kept).entries, 3);
    struct stat info {};
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"archives", "kept.zip", "link.zip"}));
}
#endif

} // namespace
