// The Disk view's file commands: Open, Save and Save As with their questions and name rules.
#include "DiskViewFixture.h"

TEST_F(DiskViewTest, OpenSelectsTheFirstSystemAndSetsTheButtonsAndLastDirectory)
{
    const auto file = writeDiskFile("three.dssdsk", {"One", "Two", "Three"}, "My Disk");
    open(file);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Choose a file to open...");
    EXPECT_EQ(dialogs.fileRequests[0].patterns, "*.dssdsk;*.ds1");
    EXPECT_TRUE(dialogs.questions.empty()); // nothing to lose yet
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(content->diskNameLabel.getText(), "My Disk");
    EXPECT_EQ(content->filePath(), file.getFullPathName().toStdString());
    EXPECT_EQ(setting(SettingsKeys::lastDirectory), dir.getFullPathName() + "/");
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(content->systemList.getWantsKeyboardFocus());
    EXPECT_EQ(buttons(), (ButtonState{true, true, true, true, true, true, true, true}));
    EXPECT_FALSE(disk().modified);
}

TEST_F(DiskViewTest, OpenOverAModifiedDiskAsksAndCancelKeepsIt)
{
    open(writeDiskFile("a.dssdsk", {"A"}));
    content->diskNameLabel.setText("Renamed Disk", juce::sendNotificationSync);
    ASSERT_TRUE(disk().modified);

    dialogs.answers = {false};
    click(content->openButton);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].title, "Changes not saved!");
    EXPECT_EQ(dialogs.questions[0].message, "Your current Disk has not been saved since it was last modified. Are "
                                            "you sure you want to open the new file and lose your changes?");
    EXPECT_EQ(disk().name, "Renamed Disk");

    // A cancelled chooser changes nothing either.
    dialogs.answers = {true};
    dialogs.files = {std::nullopt};
    click(content->openButton);
    EXPECT_EQ(disk().name, "Renamed Disk");
    EXPECT_TRUE(disk().modified);
}

TEST_F(DiskViewTest, FailedOpenKeepsTheCurrentDiskAndShowsTheLoadMessage)
{
    const auto good = writeDiskFile("good.dssdsk", {"Keep me", "And me"}, "Precious");
    open(good);
    content->systemList.selectRow(1);
    const ButtonState before = buttons();

    const juce::File otherDir = dir.getChildFile("elsewhere");
    ASSERT_TRUE(otherDir.createDirectory());
    struct Case {
        const char* name;
        juce::File file;
        std::function<void(const juce::File&)> make;
    };
    const Case cases[] = {
        {"not a Disk file", otherDir.getChildFile("junk.dssdsk"), [](const juce::File& f) { f.replaceWithText("junk"); }},
        {"truncated Disk file", otherDir.getChildFile("cut.dssdsk"),
         [&](const juce::File& f) {
             juce::MemoryBlock bytes;
             good.loadFileAsData(bytes);
             f.replaceWithData(bytes.getData(), bytes.getSize() / 2);
         }},
        {"missing", otherDir.getChildFile("gone.dssdsk"), [](const juce::File&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(c.file);
        dialogs.errors.clear();
        content->settings().setValue(SettingsKeys::lastDirectory, "/");
        open(c.file);
        ASSERT_EQ(dialogs.errors.size(), 1u);
        EXPECT_EQ(dialogs.errors[0], "Unable to load the file. It may be corrupted or it may not be a Tabrel file.");
        EXPECT_EQ(disk().name, "Precious");
        EXPECT_EQ(listedNames(), (std::vector<std::string>{"Keep me", "And me"}));
        EXPECT_EQ(content->diskNameLabel.getText(), "Precious");
        EXPECT_EQ(content->filePath(), good.getFullPathName().toStdString());
        EXPECT_EQ(selected(), 1);
        EXPECT_EQ(buttons(), before);
        EXPECT_EQ(setting(SettingsKeys::lastDirectory), otherDir.getFullPathName() + "/");
    }
    // The file on disk is untouched.
    Disk check;
    check.load(good.getFullPathName().toStdString());
    EXPECT_EQ(check.systemNames(), (std::vector<std::string>{"Keep me", "And me"}));
}

TEST_F(DiskViewTest, SaveAsksWithThePathAndClearsModified)
{
    const auto file = writeDiskFile("s.dssdsk", {"A"});
    open(file);
    content->diskNameLabel.setText("New name", juce::sendNotificationSync);

    dialogs.answers = {false};
    click(content->saveButton);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].title, "Save Disk");
    EXPECT_EQ(dialogs.questions[0].message, "Save Disk to file  " + file.getFullPathName() + " ?");
    EXPECT_TRUE(disk().modified);

    dialogs.answers = {true};
    click(content->saveButton);
    EXPECT_FALSE(disk().modified);
    Disk check;
    check.load(file.getFullPathName().toStdString());
    EXPECT_EQ(check.name, "New name");
}

TEST_F(DiskViewTest, SaveAsProposesAndNamesFilesByTheRules)
{
    newDisk();
    content->diskNameLabel.setText("Proposal", juce::sendNotificationSync);
    content->settings().setValue(SettingsKeys::lastDirectory, dir.getFullPathName() + "/");

    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {{"MyDisk", "MyDisk.dssdsk"}, {"MyDisk.DSSDSK", "MyDisk.DSSDSK.dssdsk"}, {"Other.dssdsk", "Other.dssdsk"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.fileRequests.clear();
        dialogs.files = {dir.getChildFile(c.typed)};
        click(content->saveAsButton);
        ASSERT_EQ(dialogs.fileRequests.size(), 1u);
        EXPECT_EQ(dialogs.fileRequests[0].title, "Choose a file to save...");
        EXPECT_EQ(dialogs.fileRequests[0].patterns, "*.dssdsk");
        EXPECT_TRUE(dialogs.fileRequests[0].nativeDialog);
        EXPECT_TRUE(dir.getChildFile(c.saved).existsAsFile());
        EXPECT_EQ(content->filePath(), dir.getChildFile(c.saved).getFullPathName().toStdString());
        EXPECT_TRUE(content->saveButton.isEnabled());
        EXPECT_FALSE(disk().modified);
    }
    // First proposal: lastdirectory + the Disk's name; later ones: the current file.
    content->settings().setValue(SettingsKeys::lastDirectory, dir.getFullPathName() + "/");
    dialogs.files = {std::nullopt};
    click(content->saveAsButton);
    EXPECT_EQ(dialogs.fileRequests.back().initial, dir.getChildFile("Other.dssdsk"));

    makeContent();
    newDisk();
    content->diskNameLabel.setText("Proposal", juce::sendNotificationSync);
    dialogs.files = {std::nullopt};
    click(content->saveAsButton);
    EXPECT_EQ(dialogs.fileRequests.back().initial, dir.getChildFile("Proposal.dssdsk"));
}

TEST_F(DiskViewTest, SaveAsAsksBeforeReplacingAFileWhoseNameGotTheExtension)
{
    const auto existing = writeDiskFile("Mine.dssdsk", {"Irreplaceable"});
    newDisk();
    dialogs.files = {dir.getChildFile("Mine")};
    dialogs.answers = {false};
    click(content->saveAsButton);
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[1].title, "File already exists");
    Disk check;
    check.load(existing.getFullPathName().toStdString());
    EXPECT_EQ(check.systemNames(), (std::vector<std::string>{"Irreplaceable"}));
    EXPECT_TRUE(content->filePath().empty());
}

TEST_F(DiskViewTest, SaveAsOfAFloppyImportProposesTheDssdskName)
{
    // An opened ".DS1" path is proposed with the extension replaced (the file need not be read for that).
    newDisk();
    dialogs.files = {dir.getChildFile("FLOPPY.DS1")};
    click(content->saveAsButton); // saving under the .DS1 name gives FLOPPY.DS1.dssdsk ...
    ASSERT_EQ(content->filePath(), dir.getChildFile("FLOPPY.DS1.dssdsk").getFullPathName().toStdString());
    // ... and a current path ending in .DS1 (compared without case) is proposed as .dssdsk.
    const juce::File floppy = dir.getChildFile("SYSTEM.ds1");
    floppy.replaceWithText("x");
    dialogs.files = {std::nullopt};
    content->settings().setValue(SettingsKeys::lastDirectory, floppy.getFullPathName());
    makeContent();
    newDisk();
    click(content->saveAsButton);
    EXPECT_EQ(dialogs.fileRequests.back().initial, dir.getChildFile("SYSTEM.dssdsk"));
}

TEST_F(DiskViewTest, SaveThatCannotWriteShowsTheErrorAndKeepsModified)
{
    newDisk();
    content->diskNameLabel.setText("Unsaved", juce::sendNotificationSync);
    const juce::File target = dir.getChildFile("no such folder").getChildFile("x.dssdsk");
    dialogs.files = {target};
    click(content->saveAsButton);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_FALSE(dialogs.errors[0].isEmpty());
    EXPECT_TRUE(disk().modified);
    EXPECT_FALSE(target.exists());
    EXPECT_EQ(content->filePath(), target.getFullPathName().toStdString());
}

TEST_F(DiskViewTest, SaveOfAnOpenedFloppyFileAsksForADiskFileAndKeepsTheFloppyFile)
{
    // A DSS-1 floppy system file (11979 bytes; all zeros hold no System) is what the Disk was
    // imported from, not a Disk file: Save must not replace it with one.
    const juce::File floppy = dir.getChildFile("SYSTEM.DS1");
    const juce::MemoryBlock zeros(11979, true);
    ASSERT_TRUE(floppy.replaceWithData(zeros.getData(), zeros.getSize()));
    open(floppy);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(content->diskNameLabel.getText(), ""); // the floppy import leaves the Disk nameless
    EXPECT_EQ(content->filePath(), floppy.getFullPathName().toStdString());
    EXPECT_TRUE(content->saveButton.isEnabled());

    const juce::File diskFile = dir.getChildFile("SYSTEM.dssdsk");
    dialogs.files = {diskFile};
    click(content->saveButton);
    EXPECT_TRUE(dialogs.questions.empty()); // no "Save Disk to file ...SYSTEM.DS1 ?"
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[1].title, "Choose a file to save...");
    EXPECT_EQ(dialogs.fileRequests[1].initial, diskFile);
    juce::MemoryBlock after;
    ASSERT_TRUE(floppy.loadFileAsData(after));
    EXPECT_EQ(after, zeros);
    EXPECT_TRUE(diskFile.existsAsFile());
    EXPECT_EQ(content->filePath(), diskFile.getFullPathName().toStdString());

    // From now on Save writes the Disk file, as usual.
    dialogs.answers = {true};
    click(content->saveButton);
    EXPECT_EQ(dialogs.questions.back().title, "Save Disk");
}
