// SPDX-License-Identifier: GPL-3.0-or-later
// Adding whole collections to one Disk: which files a folder gives, what is shared, what is
// renamed, and that every added System is its source's, byte for byte, but for the new names.
#include "DiskAdd.h"
#include "DiskSession.h"
#include "FileFixtures.h"
#include "SyntheticSystem.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Renames = std::map<std::string, std::string>;

// The added System is the source's: the same programs, the same list lengths, the same multisound
// data; only the names that were taken differ, as `renames` says.
void expectAddedAsSource(const SystemImage& added, const SystemImage& source, const Renames& renames)
{
    const auto renamed = [&](const std::string& name) {
        const auto found = renames.find(name);
        return found == renames.end() ? name : found->second;
    };
    EXPECT_EQ(added.name, source.name);
    ASSERT_EQ(added.programs.size(), source.programs.size());
    for (std::size_t p = 0; p < source.programs.size(); ++p) {
        EXPECT_EQ(added.programs[p].name, source.programs[p].name) << p;
        EXPECT_EQ(added.programs[p].params, source.programs[p].params) << p;
    }
    ASSERT_EQ(added.multisoundList.size(), source.multisoundList.size());
    for (std::size_t k = 0; k < source.multisoundList.size(); ++k) {
        EXPECT_EQ(added.multisoundList[k].name, renamed(source.multisoundList[k].name)) << k;
        EXPECT_EQ(added.multisoundList[k].length, source.multisoundList[k].length) << k;
    }
    ASSERT_EQ(added.multisounds.size(), source.multisounds.size());
    for (std::size_t i = 0; i < source.multisounds.size(); ++i) {
        const Multisound& a = *added.multisounds[i];
        const Multisound& s = *source.multisounds[i];
        EXPECT_EQ(a.name(), renamed(s.name())) << i;
        EXPECT_EQ(a.params[0], s.params[0]) << "numbered by list position, as the source's";
        EXPECT_TRUE(std::equal(a.params.begin() + 9, a.params.end(), s.params.begin() + 9, s.params.end())) << i;
        EXPECT_TRUE(a.pcmData() == s.pcmData()) << i;
    }
}

std::unique_ptr<Disk> loaded(const std::string& path)
{
    auto disk = std::make_unique<Disk>();
    disk->load(path);
    return disk;
}

} // namespace

TEST(DiskAdd, AFolderTreeIsAddedSystemBySystemSharingWhatIsIdenticalAndRenamingWhatClashes)
{
    fixtures::TempDir dir;
    const auto tree = fixtures::writeCollectionTree(dir.path());

    // Name order, subfolders where they fall, extensions in any case; the Disk itself left out.
    const auto files = addSourceFiles({pathUtf8(dir.path())}, tree.target);
    EXPECT_EQ(files, (std::vector<std::string>{tree.floppy, tree.diskA, tree.diskB, tree.damaged}));

    Disk disk("Collection");
    fixtures::fillCollectionTarget(disk);
    const SourceAdded floppy = addSystemsFrom(disk, tree.floppy);
    EXPECT_TRUE(floppy.report.floppy);
    EXPECT_FALSE(floppy.report.clean()) << "UNUSED.DMS is missing";
    EXPECT_EQ(floppy.systems, 2u);
    const SourceAdded a = addSystemsFrom(disk, tree.diskA);
    const SourceAdded b = addSystemsFrom(disk, tree.diskB);
    EXPECT_THROW(addSystemsFrom(disk, tree.damaged), std::runtime_error);

    // The floppy's STRINGS1 and a.dssdsk's differ from the Disk's and from each other; b.dssdsk's
    // is a.dssdsk's and shares its new name.
    ASSERT_EQ(floppy.renamed.size(), 1u);
    EXPECT_EQ(floppy.renamed[0].system, "System C");
    EXPECT_EQ(floppy.renamed[0].oldName, "STRINGS1");
    EXPECT_EQ(floppy.renamed[0].newName, "STRING~2");
    ASSERT_EQ(a.renamed.size(), 1u);
    EXPECT_EQ(a.renamed[0].newName, "STRING~3");
    ASSERT_EQ(b.renamed.size(), 1u);
    EXPECT_EQ(b.renamed[0].newName, "STRING~3");
    EXPECT_EQ(floppy.renameLines(), (std::vector<std::string>{
        tree.floppy + ": the multisound \"STRINGS1\" of the System System C is kept as \"STRING~2\": the Disk holds a "
                      "different multisound named \"STRINGS1\"."}));

    // Saved and read back, every System is its source's.
    disk.save(dir.file("result.dssdsk"));
    const auto result = loaded(dir.file("result.dssdsk"));
    EXPECT_EQ(result->systemNames(),
              (std::vector<std::string>{"Mine", "System A", "System C", "Pianos", "Strings", "Again"}));
    std::vector<std::string> pool;
    for (const auto& m : result->multisounds)
        pool.push_back(m->name());
    EXPECT_EQ(pool, (std::vector<std::string>{"PIANO   ", "STRINGS1", "PNO? 1  ", "BASS    ", "STRING~2", "CHOIR   ",
                                              "STRING~3", "NEW     "}))
        << "PIANO once; the floppy's unused multisound is not a System's";

    Disk target("Collection");
    fixtures::fillCollectionTarget(target);
    const auto floppySource = loaded(tree.floppy);
    const auto aSource = loaded(tree.diskA);
    const auto bSource = loaded(tree.diskB);
    const struct {
        unsigned row;
        const Disk* source;
        unsigned sourceRow;
        Renames renames;
    } rows[] = {
        {0, &target, 0, {}},
        {1, floppySource.get(), 0, {}},
        {2, floppySource.get(), 1, {{"STRINGS1", "STRING~2"}}},
        {3, aSource.get(), 0, {}},
        {4, aSource.get(), 1, {{"STRINGS1", "STRING~3"}}},
        {5, bSource.get(), 0, {{"STRINGS1", "STRING~3"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(result->systemName(row.row));
        expectAddedAsSource(result->systemImageAt(row.row), row.source->systemImageAt(row.sourceRow), row.renames);
    }
}

TEST(DiskAdd, ANewNameAvoidsEveryNameTakenAndAnEntryWithoutItsMultisoundStaysSilent)
{
    Disk disk("Names");
    disk.addSystem(makeImage("Old", {makeLoopedMultisound("PAD", {20}), makeLoopedMultisound("PAD~2", {21}),
                                     makeLoopedMultisound("BASS", {30})}));
    const std::size_t poolBefore = disk.multisounds.size();

    // A different PAD, beside a PAD~3 of the image's own; a BASS entry whose multisound the source
    // lacked; an identical PAD~2, shared.
    SystemImage image = makeImage("New", {makeLoopedMultisound("PAD", {25}), makeLoopedMultisound("PAD~3", {26}),
                                          makeLoopedMultisound("PAD~2", {21})});
    image.multisoundList.push_back({"BASS    ", 30});
    image.programs[4].params[60] = 0;
    image.programs[4].params[61] = 3;
    const SystemImage source = image;
    const auto renamed = addSystemSharing(disk, image);

    ASSERT_EQ(renamed.size(), 2u);
    EXPECT_EQ(renamed[0].oldName, "PAD     ");
    EXPECT_EQ(renamed[0].newName, "PAD~4   ");
    EXPECT_EQ(renamed[1].oldName, "BASS    ");
    EXPECT_EQ(renamed[1].newName, "BASS~2  ");
    const System& added = disk.systems.back();
    EXPECT_EQ(added.multisoundNames(), (std::vector<std::string>{"PAD~4   ", "PAD~3   ", "PAD~2   ", "BASS~2  "}));
    EXPECT_EQ(added.programs[4].params, source.programs[4].params) << "the programs play by list position";
    EXPECT_EQ(disk.multisounds.size(), poolBefore + 2) << "PAD~4 and PAD~3 join; PAD~2 is shared; BASS~2 plays nothing";
    EXPECT_EQ(disk.findMultisound("BASS~2  "), nullptr);
    EXPECT_EQ(disk.findMultisound("PAD     ")->lengthInWords(), 20) << "the Disk's own PAD stays";

    // The same again: everything is now shared, PAD under the name it was given.
    const auto again = addSystemSharing(disk, source);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].newName, "PAD~4   ");
    EXPECT_EQ(disk.multisounds.size(), poolBefore + 2);
}

TEST(DiskAdd, TheDiskAndItsOwnFilesAreNeverASource)
{
    fixtures::TempDir dir;
    const auto tree = fixtures::writeCollectionTree(dir.path());
    const auto files = addSourceFiles({pathUtf8(dir.path()), tree.diskA}, tree.target);
    EXPECT_EQ(files, (std::vector<std::string>{tree.floppy, tree.diskA, tree.diskB, tree.damaged, tree.diskA}));
    EXPECT_TRUE(isSameDiskFile(dir.file("./target.dssdsk"), tree.target));
    EXPECT_TRUE(isSameDiskFile(dir.file("new.dssdsk"), dir.file("2-disks/../new.dssdsk"))) << "not there yet";
    EXPECT_FALSE(isSameDiskFile(tree.diskA, tree.target));
}
