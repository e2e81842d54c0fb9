// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli add, run as the built program over a folder tree of floppy sets and Disks.
#include "CliRunner.h"
#include "Disk.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

namespace {

// Runs the add command as a separate process on a folder tree made anew for each test, then
// compares the exit status, the text on standard error and the saved Disk with what is expected.
// The first test adds the whole tree in one run, and takes the floppy's expected warnings from a
// convert run on the same set. The second carries one new Disk through a chain of runs, so its
// steps depend on their order. Each file is read back in the test's own process, by loading it as
// a Disk or by comparing its bytes with an earlier copy.
std::unique_ptr<Disk> load(const std::string& path)
{
    auto disk = std::make_unique<Disk>();
    disk->load(path);
    return disk;
}

// Only text closed by a line end counts as a line: "a\nb" gives just "a", and empty text gives no
// lines.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

} // namespace

TEST(AddCli, AddsEveryReadableSourceSavesOnceAndWarnsOfTheRest)
{
    fixtures::TempDir dir;
    const auto tree = fixtures::writeCollectionTree(dir.path());
    // The converted Disk goes to a second folder: inside the tree, add would find it as one more
    // source and the final folder listing would differ.
    const fixtures::TempDir elsewhere;
    const CliRun convert = runCli({"convert", tree.floppy, elsewhere.file("floppy.dssdsk")});
    ASSERT_EQ(convert.status, 0) << convert.err;
    // With an empty report, the comparison below would no longer show that add passes the floppy's
    // own warnings on.
    ASSERT_NE(convert.err, "") << "the floppy set has a rescue report";

    // The tree holds the Disk itself, which is passed over.
    const CliRun run = runCli({"add", tree.target, pathUtf8(dir.path())});
    // One failing source sets the status to 1, although the others are added and saved.
    EXPECT_EQ(run.status, 1) << "a damaged source";
    EXPECT_EQ(run.out, "");
    // Order matters from here on: the floppy's report and renaming come first, then diskA, then
    // diskB, and the damaged file last.
    std::vector<std::string> expected = linesOf(convert.err); // the floppy's report, as convert prints it
    expected.push_back("warning: " + tree.floppy + ": the multisound \"STRINGS1\" of the System System C is kept as "
                       "\"STRING~2\": the Disk holds a different multisound named \"STRINGS1\".");
    expected.push_back("warning: " + tree.diskA + ": the multisound \"STRINGS1\" of the System Strings is kept as "
                       "\"STRING~3\": the Disk holds a different multisound named \"STRINGS1\".");
    // The same new name as for diskA is right: both Disks bring an equal STRINGS1, so the second
    // one shares the multisound already stored as STRING~3.
    expected.push_back("warning: " + tree.diskB + ": the multisound \"STRINGS1\" of the System Again is kept as "
                       "\"STRING~3\": the Disk holds a different multisound named \"STRINGS1\".");
    const std::vector<std::string> lines = linesOf(run.err);
    // The extra line is the damaged file's. This has to stop the test on a mismatch, since the
    // loop indexes lines by the size of expected.
    ASSERT_EQ(lines.size(), expected.size() + 1) << run.err;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]);
    // Only the start is compared, as a reason follows it. Searching backwards from position 0 can
    // match at 0 alone, so this tests for a prefix.
    EXPECT_EQ(lines.back().rfind("warning: " + tree.damaged + ": Unable to load the file. It may be corrupted or it may "
                                 "not be a Tabrel file. ", 0),
              0u)
        << lines.back();

    const auto disk = load(tree.target);
    EXPECT_EQ(disk->name, "Collection");
    // The Disk's own System stays first, and the added ones follow in the order of their sources.
    EXPECT_EQ(disk->systemNames(),
              (std::vector<std::string>{"Mine", "System A", "System C", "Pianos", "Strings", "Again"}));
    // Index 2 is System C, the one named in the floppy's warning. Names fill eight characters, so
    // the suffix replaces the last two: STRINGS1 becomes STRING~2.
    EXPECT_EQ(disk->systems[2].multisoundNames(),
              (std::vector<std::string>{"PNO? 1  ", "STRING~2", "BASS    ", "CHOIR   "}));
    EXPECT_EQ(disk->multisounds.size(), 8u);
    EXPECT_EQ(fixtures::filesIn(dir.path()),
              (std::vector<std::string>{"1-floppy", "2-disks", "3-damaged.dssdsk", "target.dssdsk"}))
        << "nothing left beside the Disk";
}

TEST(AddCli, ANewDiskTheDiskAsASourceAndRefusals)
{
    fixtures::TempDir dir;
    const auto tree = fixtures::writeCollectionTree(dir.path());

    // A DISK not there yet is made, named as New names a Disk.
    CliRun run = runCli({"add", dir.file("new.dssdsk"), tree.diskA, tree.diskB});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    auto disk = load(dir.file("new.dssdsk"));
    EXPECT_EQ(disk->name, "New Disk");
    EXPECT_EQ(disk->systemNames(), (std::vector<std::string>{"Pianos", "Strings", "Again"}));
    EXPECT_EQ(disk->multisounds.size(), 3u) << "PIANO, STRINGS1 shared by Strings and Again, NEW";

    // DISK named as a SOURCE is passed over; adding the same file again shares everything.
    const ByteVector before = fixtures::readFile(dir.file("new.dssdsk"));
    run = runCli({"add", dir.file("new.dssdsk"), dir.file("new.dssdsk"), tree.diskB});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "warning: " + dir.file("new.dssdsk") + " is the Disk being added to; it is passed over.\n");
    disk = load(dir.file("new.dssdsk"));
    // The three Systems plus diskB's Again a second time make four, while the multisounds stay at
    // three because equal ones are shared.
    EXPECT_EQ(disk->systems.size(), 4u);
    EXPECT_EQ(disk->multisounds.size(), 3u);

    // Every source failing: exit 1, DISK as it was.
    const ByteVector kept = fixtures::readFile(dir.file("new.dssdsk"));
    run = runCli({"add", dir.file("new.dssdsk"), tree.damaged, dir.file("missing.dssdsk")});
    EXPECT_EQ(run.status, 1);
    // One line for each failing source, the damaged file and the missing one.
    EXPECT_EQ(linesOf(run.err).size(), 2u) << run.err;
    EXPECT_EQ(fixtures::readFile(dir.file("new.dssdsk")), kept);
    // Had the second add written nothing, the comparisons with kept would prove little.
    EXPECT_NE(kept, before);

    // A folder without any: a warning, nothing to add, DISK as it was.
    std::filesystem::create_directory(dir.path() / "empty");
    run = runCli({"add", dir.file("new.dssdsk"), dir.file("empty")});
    // Finding nothing is no failure, unlike a source that cannot be read.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "warning: " + dir.file("empty") + ": no Disk file or DSS-1 floppy system file was found there.\n");
    EXPECT_EQ(fixtures::readFile(dir.file("new.dssdsk")), kept);

    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        // The whole of standard error, not just its start. Wrong usage exits with 2, a DISK that
        // cannot be added to with 1.
        std::string err;
    } refusals[] = {
        {"no source", {"add", dir.file("new.dssdsk")}, 2, "usage: tabrel-cli add DISK SOURCE...\n"},
        {"an option", {"add", dir.file("new.dssdsk"), "--all", tree.diskA}, 2, "usage: tabrel-cli add DISK SOURCE...\n"},
        {"a floppy DISK", {"add", tree.floppy, tree.diskA}, 1,
         "The file is a DSS-1 floppy system file, which Tabrel only reads. Convert it to a Disk file first and add to "
         "that.\n"},
    };
    // Taken before the refusals run, to show that the floppy file named as DISK was not written
    // to.
    const ByteVector floppy = fixtures::readFile(tree.floppy);
    for (const auto& r : refusals) {
        run = runCli(r.args);
        EXPECT_EQ(run.status, r.status) << r.name;
        EXPECT_EQ(run.err, r.err) << r.name;
    }
    EXPECT_EQ(fixtures::readFile(tree.floppy), floppy);
    EXPECT_EQ(fixtures::readFile(dir.file("new.dssdsk")), kept);
}
