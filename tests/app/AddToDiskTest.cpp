// SPDX-License-Identifier: GPL-3.0-or-later
// File > Add to Disk... and a folder dropped on the window: a collection of floppy sets and Disk
// files added to the open Disk, the report in one window.
#include "AppTestSupport.h"

#include "CommandTable.h"
#include "FileFixtures.h"
#include "Utf8.h"
#include "Utf8Path.h"

class AddToDiskTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure())
            return;
        tree = fixtures::writeCollectionTree(utf8Path(dir.getFullPathName().toStdString()));
    }
    fixtures::CollectionTree tree;
};

TEST_F(AddToDiskTest, TheMenuCommandAddsFilesAndFoldersAndReportsInOneWindow)
{
    open(juce::File(toJuceString(tree.target)));
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"Mine"}));
    const ByteVector before = fixtures::saveToBytes(disk());
    dialogs.warnings.clear();

    // The folder holds the open Disk's own file, which is passed over.
    dialogs.fileLists.push_back({dir});
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::addToDisk, false));
    EXPECT_EQ(dialogs.fileRequests.back().title, "Choose Disk files, DSS-1 floppy system files or folders to add...");
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Mine", "System A", "System C", "Pianos", "Strings", "Again"}));
    EXPECT_TRUE(disk().modified);
    EXPECT_TRUE(content->documentTitle().endsWith(" *"));
    EXPECT_TRUE(dialogs.errors.empty());
    ASSERT_EQ(dialogs.warnings.size(), 1u) << "one window for the whole report";
    EXPECT_EQ(dialogs.warnings[0].title, "Add to Disk");
    const juce::String report = dialogs.warnings[0].message;
    EXPECT_TRUE(report.startsWith("Added 5 Systems from 3 files to the Disk.\n\n")) << report;
    EXPECT_TRUE(report.contains("UNUSED.DMS: the multisound file is missing")) << "the floppy's rescue report";
    EXPECT_TRUE(report.contains(toJuceString(tree.diskA) + ": the multisound \"STRINGS1\" of the System Strings is kept "
                                                           "as \"STRING~3\""))
        << report;
    EXPECT_TRUE(report.contains(toJuceString(tree.damaged) + ": Unable to load the file.")) << report;
    EXPECT_FALSE(report.contains("target.dssdsk")) << report;

    // Cancelled: nothing changes.
    dialogs.fileLists.push_back({});
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::addToDisk, false));
    EXPECT_EQ(disk().systems.size(), 6u);
    EXPECT_EQ(dialogs.warnings.size(), 1u);

    // The whole add is one edit in the undo history: taken back to the Disk as it was, done again.
    const ByteVector after = fixtures::saveToBytes(disk());
    EXPECT_EQ(content->undoManager().getUndoDescription(), "Add to Disk");
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::undo, false));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(fixtures::saveToBytes(disk()), before);
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::redo, false));
    EXPECT_EQ(fixtures::saveToBytes(disk()), after);
}

TEST_F(AddToDiskTest, AFolderDroppedOnTheWindowIsAddedNeverOpened)
{
    const juce::StringArray folder{toJuceString(pathUtf8(utf8Path(tree.diskA).parent_path()))};
    EXPECT_TRUE(content->isInterestedInFileDrag(folder));
    content->filesDropped(folder, 10, 10);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Pianos", "Strings", "Again"}));
    ASSERT_EQ(dialogs.infos.size(), 1u) << "nothing to warn of";
    EXPECT_EQ(dialogs.infos[0].title, "Add to Disk");
    EXPECT_EQ(dialogs.infos[0].message, "Added 3 Systems from 2 files to the Disk.");
    EXPECT_EQ(content->fileWaitingToOpen(), "") << "a folder is never opened as a file";

    // A folder holding nothing to add says so.
    const juce::File empty = dir.getChildFile("empty");
    ASSERT_TRUE(empty.createDirectory());
    content->filesDropped({empty.getFullPathName()}, 10, 10);
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].message, "No Disk file or DSS-1 floppy system file was found there.");
    EXPECT_EQ(disk().systems.size(), 3u);
}
