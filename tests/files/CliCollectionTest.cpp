// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli find and export-all over a folder tree of Disks and floppy sets, run as the built
// program.
#include "Disk.h"
#include "FileFixtures.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace fixtures;

namespace {

ProgramRun cli(const std::vector<std::string>& args)
{
    return runProgram(TABREL_CLI, args);
}

// a/sample.dssdsk (Systems "Pianos" and "Strings"), b/set/SYSTEM.DS1 with its ".DMS" files
// (Systems A and C), c/broken.dssdsk (cut short) and a text file that is no collection's.
struct Tree {
    TempDir dir;
    Tree()
    {
        std::filesystem::create_directories(dir.path() / "a");
        std::filesystem::create_directories(dir.path() / "b" / "set");
        std::filesystem::create_directories(dir.path() / "c");
        Disk sample("Sample");
        fillSampleDisk(sample);
        sample.save(dir.file("a/sample.dssdsk"));
        writeFile(dir.file("b/set/SYSTEM.DS1"), sampleFloppy().bytes());
        writeFile(dir.file("b/set/PNO!1.DMS"), dmsFile({60, 40}));
        writeFile(dir.file("b/set/BASS.DMS"), dmsFile({30}));
        writeFile(dir.file("b/set/STRINGS1.DMS"), dmsFile({50}));
        writeFile(dir.file("b/set/CHOIR.DMS"), dmsFile({20}));
        const ByteVector bytes = saveToBytes(sample);
        writeFile(dir.file("c/broken.dssdsk"), ByteVector(bytes.begin(), bytes.begin() + 300));
        writeFile(dir.file("c/notes.txt"), {'p', 'n', 'o'});
    }
};

} // namespace

TEST(CliFind, ListsEveryMatchOfTheTreeAndWarnsOfTheDamagedFile)
{
    Tree tree;
    // As the search names them: the folder given, then each entry with the system's separator.
    const auto found = [&](const std::filesystem::path& relative) { return (tree.dir.path() / relative).make_preferred().string(); };
    const std::string a = found("a/sample.dssdsk"), b = found("b/set/SYSTEM.DS1");
    const std::string brokenWarning = "warning: " + found("c/broken.dssdsk")
                                      + ": Unable to load the file. It may be corrupted or it may not be a Tabrel file. Bad BSON data.\n";

    ProgramRun run = cli({"find", "STRINGS", tree.dir.path().string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, a + ": System \"Strings\"\n"
                       + a + ": System \"Strings\": multisound \"STRINGS1\"\n"
                       + b + ": System \"System C\": multisound \"STRINGS1\"\n");
    EXPECT_EQ(run.err, brokenWarning);

    // Letter case aside; a pool multisound that no System lists stands alone.
    run = cli({"find", "unUSed", b, "--json"});
    EXPECT_EQ(run.status, 0);
    std::string bJson;
    for (const char c : b)
        bJson += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_EQ(run.out, "[{\"file\":\"" + bJson + "\",\"system\":null,\"kind\":\"multisound\",\"name\":\"UNUSED  \"}]\n");
    EXPECT_EQ(run.err, "");

    run = cli({"find", "grand", a});
    EXPECT_EQ(run.out, a + ": System \"Pianos\": program \"GRAND   \"\n");

    // Nothing found: exit 1, as grep; a damaged file named on its own is a warning too.
    run = cli({"find", "no such sound", tree.dir.path().string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, brokenWarning);
    run = cli({"find", "x", tree.dir.file("absent.dssdsk"), "--json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "[]\n");
    EXPECT_EQ(run.err, "warning: " + tree.dir.file("absent.dssdsk") + ": Unable to load the file. It may be corrupted or it may "
                       "not be a Tabrel file. Unable to open the file. There is no such file.\n");

    for (const auto& args : std::vector<std::vector<std::string>>{{"find"}, {"find", "x"}, {"find", "x", a, "--bad"}}) {
        run = cli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "usage: tabrel-cli find TEXT PATH... [--json]\n");
    }
}

TEST(CliExportAll, OneArchivePerSystemUniquelyNamedAndARunAgainReplacesThem)
{
    Tree tree;
    Disk twins("Twins");
    fillSampleDisk(twins);
    twins.systems[1].name = "pianos"; // the same file name, letter case aside
    twins.systems.push_back(twins.systems[0]);
    twins.systems.back().name = "a/b:c";
    twins.save(tree.dir.file("twins.dssdsk"));

    const std::string out = tree.dir.file("out/zips");
    ProgramRun run = cli({"export-all", tree.dir.file("twins.dssdsk"), out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"Pianos.zip", "a_b_c.zip", "pianos (2).zip"}));
    const ByteVector first = readFile(out + "/pianos (2).zip");
    EXPECT_EQ(ByteVector(first.begin(), first.begin() + 2), (ByteVector{'P', 'K'}));

    // Run again: the archives are replaced, none is added.
    run = cli({"export-all", tree.dir.file("twins.dssdsk"), out, "--format", "sf2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"Pianos.zip", "a_b_c.zip", "pianos (2).zip"}));
    EXPECT_NE(readFile(out + "/pianos (2).zip"), first);

    // A floppy set exports as the app would; a damaged Disk fails and makes no folder.
    run = cli({"export-all", tree.dir.file("b/set/SYSTEM.DS1"), tree.dir.file("floppy"), "--format", "sfz"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(filesIn(tree.dir.file("floppy")), (std::vector<std::string>{"System A.zip", "System C.zip"}));
    run = cli({"export-all", tree.dir.file("c/broken.dssdsk"), tree.dir.file("none")});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(std::filesystem::exists(tree.dir.file("none")));

    for (const auto& args : std::vector<std::vector<std::string>>{
             {"export-all", "d"}, {"export-all", "d", "o", "--format", "mp3"}, {"export-all", "d", "o", "--format"}}) {
        run = cli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "usage: tabrel-cli export-all DISK OUTDIR [--format wav|sf2|sfz]\n");
    }
}
