// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli info and convert, run as the built program.
#include "Disk.h"
#include "FileFixtures.h"
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace fixtures;

namespace {

using CliRun = ProgramRun;

CliRun cli(const std::vector<std::string>& args)
{
    return runProgram(TABREL_CLI, args);
}

// The Disk's name holds a quote, a backslash and 0x7F and the first program's name holds 0x01,
// characters that the JSON output has to escape. The other 31 programs keep their defaults, and
// the single multisound has 10 words.
void writeSmallDisk(const std::string& path)
{
    Disk disk("Q\"\\\x7F");
    SystemImage image;
    image.name = "S 1";
    image.programs[0].name = "AB\x01     ";
    image.multisounds.push_back(std::make_unique<Multisound>(makeMultisound("PNO? 1  ", {10}, 3)));
    image.multisoundList.push_back({"PNO? 1  ", 10});
    disk.addSystem(image);
    disk.save(path);
}

const std::string kLoadError = "Unable to load the file. It may be corrupted or it may not be a Tabrel file.\n";

// The load failure's two lines: the app's first line, then the specific reason.
void expectLoadError(const std::string& err, const std::string& reason = "")
{
    // rfind with position 0 tests whether the text starts with the first line. This has to be an
    // ASSERT: on a shorter text the substr below would throw.
    ASSERT_EQ(err.rfind(kLoadError, 0), 0u) << err;
    const std::string second = err.substr(kLoadError.size());
    // Exactly one newline and more than one character mean that a single, non-empty reason line
    // follows.
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 1) << err;
    EXPECT_GT(second.size(), 1u) << err;
    if (!reason.empty()) {
        EXPECT_EQ(second, reason + "\n");
    }
}

TEST(CliInfo, JsonHasTheContractsShapeAndKeepsEveryCharacter)
{
    TempDir dir;
    writeSmallDisk(dir.file("small.dssdsk"));
    const CliRun run = cli({"info", dir.file("small.dssdsk"), "--json"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    std::string programs = "{\"name\":\"AB\\u0001     \",\"multisounds\":[0,0]}";
    for (int i = 1; i < 32; ++i)
        programs += ",{\"name\":\"!NO-NAME\",\"multisounds\":[0,0]}";
    // Compared as one string, so the order of the keys, the lack of white space and the final
    // newline are all part of what is tested.
    const std::string expected =
        "{\"name\":\"Q\\\"\\\\\\u007F\",\"systems\":[{\"name\":\"S 1\",\"programs\":[" + programs
        + "],\"multisoundList\":[{\"name\":\"PNO? 1  \",\"length\":10}]}],"
          "\"multisounds\":[{\"name\":\"PNO? 1  \",\"length\":10,\"loop\":true,\"sounds\":[{\"name\":\"[PNO? 1  ]_C4\","
          "\"topKey\":60,\"rootKey\":60,\"sampleRate\":32000,\"words\":10,\"loopStart\":0,\"loopLength\":10}]}]}\n";
    EXPECT_EQ(run.out, expected);

    // Without --json the output is for people; just these fragments are fixed, and the layout
    // around them may change.
    const CliRun text = cli({"info", dir.file("small.dssdsk")});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("System 1 \"S 1\""), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\"PNO? 1  \": 10 words, loop on, 1 sound\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\"[PNO? 1  ]_C4\" top key 60, root key 60, 32000 Hz, 10 words, loop start 0, loop length 10"),
              std::string::npos)
        << text.out;
}

TEST(CliInfo, FailuresAndUsageErrors)
{
    TempDir dir;
    writeFile(dir.file("junk"), {1, 2, 3, 4, 5, 6});
    // An empty reason means that the second line is checked for its form alone, since the wording
    // for a junk file is not fixed here.
    for (const auto& [file, reason] : {std::pair{dir.file("junk"), ""}, {dir.file("absent"), "Unable to open the file. There is no such file."}}) {
        const CliRun run = cli({"info", file});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        expectLoadError(run.err, reason);
    }
    // Wrong arguments end with status 2, while a failed load or write ends with status 1. The
    // usage text depends on the command, so each row must begin with one.
    const std::vector<std::vector<std::string>> usages = {
        {"info"}, {"info", "a", "b"}, {"info", "--xml", "a"}, {"info", "a", "--json", "--json"},
        {"convert", "a"}, {"convert", "a", "b", "c"}, {"convert"},
    };
    for (const auto& args : usages) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 2) << args.size();
        EXPECT_EQ(run.err.rfind("usage: tabrel-cli " + args[0], 0), 0u) << run.err;
    }
}

TEST(CliConvert, WritesTheDiskFileOfAnyInput)
{
    TempDir dir;
    // The system file names a multisound that it does not contain. Its data is in ONE.DMS, written
    // to the same folder, and convert is given just the path of SYS.DS1, so it has to find the
    // other file itself. Slot 1 with the letter B becomes "System B".
    writeFile(dir.file("SYS.DS1"), [] {
        FloppySystem floppy;
        floppy.slotNames = {{1, "B       "}};
        floppy.directory = {{"ONE     ", 5}};
        return floppy.bytes();
    }());
    writeFile(dir.file("ONE.DMS"), dmsFile({5}));
    CliRun run = cli({"convert", dir.file("SYS.DS1"), dir.file("floppy.dssdsk")});
    EXPECT_EQ(run.status, 0);
    // Joining both streams checks in one go that a successful conversion prints nothing.
    EXPECT_EQ(run.out + run.err, "");
    Disk floppy;
    floppy.load(dir.file("floppy.dssdsk"));
    ASSERT_EQ(floppy.systems.size(), 1u);
    EXPECT_EQ(floppy.systems[0].name, "System B");
    EXPECT_EQ(floppy.multisounds.at(0)->lengthInWords(), 5);

    // A Disk file converts to the same bytes; an existing OUT is replaced.
    writeSmallDisk(dir.file("small.dssdsk"));
    writeFile(dir.file("copy.dssdsk"), {1});
    run = cli({"convert", dir.file("small.dssdsk"), dir.file("copy.dssdsk")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(dir.file("copy.dssdsk")), readFile(dir.file("small.dssdsk")));
    // The exact list of files shows that no temporary file stays behind after writing.
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"ONE.DMS", "SYS.DS1", "copy.dssdsk", "floppy.dssdsk", "small.dssdsk"}));
}

TEST(CliConvert, FailureLeavesInputAndOutputAlone)
{
    TempDir dir;
    writeSmallDisk(dir.file("in.dssdsk"));
    ByteVector damaged = readFile(dir.file("in.dssdsk"));
    // Ten bytes less than the size field at the start says, which makes the file damaged although
    // its beginning is intact.
    damaged.resize(damaged.size() - 10);
    writeFile(dir.file("damaged.dssdsk"), damaged);
    // Two marker bytes: if they are still there after the failed run, the output was not opened
    // for writing before the input had been read.
    writeFile(dir.file("out.dssdsk"), {7, 7});
    writeFile(dir.file("plain"), {1});
    const ByteVector in = readFile(dir.file("in.dssdsk"));

    CliRun run = cli({"convert", dir.file("damaged.dssdsk"), dir.file("out.dssdsk")});
    EXPECT_EQ(run.status, 1);
    expectLoadError(run.err);
    EXPECT_EQ(readFile(dir.file("out.dssdsk")), (ByteVector{7, 7}));
    run = cli({"convert", dir.file("damaged.dssdsk"), dir.file("new.dssdsk")});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.dssdsk")));

    // Input and output are the same path. The run is refused with its own message, and the
    // comparison with the earlier copy shows that the input was not touched.
    run = cli({"convert", dir.file("in.dssdsk"), dir.file("in.dssdsk")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "The output file " + dir.file("in.dssdsk") + " is the input file.\n");
    EXPECT_EQ(readFile(dir.file("in.dssdsk")), in);

    // "plain" is a regular file, so a path that uses it as a folder cannot be created. This makes
    // the write fail without depending on access rights.
    run = cli({"convert", dir.file("in.dssdsk"), dir.file("plain") + "/out.dssdsk"});
    EXPECT_EQ(run.status, 1);
#ifdef _WIN32
    // The system's own words for a path through a file follow.
    EXPECT_EQ(run.err.rfind("Unable to write the file " + dir.file("plain") + "/out.dssdsk: ", 0), 0u) << run.err;
#else
    EXPECT_EQ(run.err, "Unable to write the file " + dir.file("plain") + "/out.dssdsk: Not a directory\n");
#endif

    EXPECT_EQ(readFile(dir.file("in.dssdsk")), in);
    // After the failures the folder holds what the test put there and nothing else, neither
    // new.dssdsk nor a half-written file.
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"damaged.dssdsk", "in.dssdsk", "out.dssdsk", "plain"}));
}

} // namespace
