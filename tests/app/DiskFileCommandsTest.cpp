// SPDX-License-Identifier: GPL-3.0-or-later
// The Disk view's file commands: Open, Save and Save As with their questions and name rules.
#include "DiskViewFixture.h"

#include <cstring>

TEST_F(DiskViewTest, OpenSelectsTheFirstSystemAndSetsTheButtonsAndLastDirectory)
{
    const auto file = writeDiskFile("three.dssdsk", {"One", "Two", "Three"}, "My Disk");
    open(file);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Choose a file to open...");
    EXPECT_EQ(dialogs.fileRequests[0].patterns, "*.dssdsk;*.ds1");
    EXPECT_TRUE(dialogs.questions.empty()); // nothing to lose yet
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(label("diskNameLabel").getText(), "My Disk");
    EXPECT_EQ(content->filePath(), file.getFullPathName().toStdString());
    EXPECT_EQ(setting(SettingsKeys::lastDirectory), dir.getFullPathName() + "/");
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(list().getWantsKeyboardFocus());
    EXPECT_EQ(buttons(), (ButtonState{true, true, true, true, true, true, true, true}));
    EXPECT_FALSE(disk().modified);
}

TEST_F(DiskViewTest, OpenOverAModifiedDiskAsksAndCancelKeepsIt)
{
    open(writeDiskFile("a.dssdsk", {"A"}));
    label("diskNameLabel").setText("Renamed Disk", juce::sendNotificationSync);
    ASSERT_TRUE(disk().modified);

    dialogs.answers = {false};
    click(button("openButton"));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].title, "Changes not saved!");
    EXPECT_EQ(dialogs.questions[0].message, "Your current Disk has not been saved since it was last modified. Are "
                                            "you sure you want to open the new file and lose your changes?");
    EXPECT_EQ(dialogs.questions[0].defaultButton, Dialogs::DefaultButton::second); // Return keeps the Disk
    EXPECT_EQ(disk().name, "Renamed Disk");

    // A cancelled chooser changes nothing either.
    dialogs.answers = {true};
    dialogs.files = {std::nullopt};
    click(button("openButton"));
    EXPECT_EQ(disk().name, "Renamed Disk");
    EXPECT_TRUE(disk().modified);
}

TEST_F(DiskViewTest, FailedOpenKeepsTheCurrentDiskAndShowsTheLoadMessage)
{
    const auto good = writeDiskFile("good.dssdsk", {"Keep me", "And me"}, "Precious");
    open(good);
    list().selectRow(1);
    const ButtonState before = buttons();

    const juce::File otherDir = dir.getChildFile("elsewhere");
    ASSERT_TRUE(otherDir.createDirectory());
    struct Case {
        const char* name;
        juce::File file;
        std::function<void(const juce::File&)> make;
        const char* reason; // the second line; null: any specific reason
    };
    const Case cases[] = {
        {"not a Disk file", otherDir.getChildFile("junk.dssdsk"), [](const juce::File& f) { f.replaceWithText("junk"); },
         nullptr},
        {"truncated Disk file", otherDir.getChildFile("cut.dssdsk"),
         [&](const juce::File& f) {
             juce::MemoryBlock bytes;
             good.loadFileAsData(bytes);
             f.replaceWithData(bytes.getData(), bytes.getSize() / 2);
         },
         nullptr},
        {"empty", otherDir.getChildFile("empty.dssdsk"), [](const juce::File& f) { f.replaceWithText(""); },
         "File size is 0"},
        {"missing", otherDir.getChildFile("gone.dssdsk"), [](const juce::File&) {}, "Unable to open the file. There is no such file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(c.file);
        dialogs.errors.clear();
        content->settings().setValue(SettingsKeys::lastDirectory, "/");
        open(c.file);
        ASSERT_EQ(dialogs.errors.size(), 1u);
        // The app's first line, then what exactly went wrong.
        const juce::StringArray lines = juce::StringArray::fromLines(dialogs.errors[0]);
        ASSERT_EQ(lines.size(), 2) << dialogs.errors[0];
        EXPECT_EQ(lines[0], "Unable to load the file. It may be corrupted or it may not be a Tabrel file.");
        if (c.reason != nullptr) {
            EXPECT_EQ(lines[1], c.reason);
        } else {
            EXPECT_TRUE(lines[1].isNotEmpty());
        }
        EXPECT_TRUE(dialogs.warnings.empty());
        EXPECT_EQ(disk().name, "Precious");
        EXPECT_EQ(listedNames(), (std::vector<std::string>{"Keep me", "And me"}));
        EXPECT_EQ(label("diskNameLabel").getText(), "Precious");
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
    label("diskNameLabel").setText("New name", juce::sendNotificationSync);

    dialogs.answers = {false};
    click(button("saveButton"));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].title, "Save Disk");
    EXPECT_EQ(dialogs.questions[0].message, "Save Disk to file  " + file.getFullPathName() + " ?");
    EXPECT_TRUE(disk().modified);

    dialogs.answers = {true};
    click(button("saveButton"));
    EXPECT_FALSE(disk().modified);
    Disk check;
    check.load(file.getFullPathName().toStdString());
    EXPECT_EQ(check.name, "New name");
}

TEST_F(DiskViewTest, SaveAsProposesAndNamesFilesByTheRules)
{
    newDisk();
    label("diskNameLabel").setText("Proposal", juce::sendNotificationSync);
    content->settings().setValue(SettingsKeys::lastDirectory, dir.getFullPathName() + "/");

    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {{"MyDisk", "MyDisk.dssdsk"}, {"MyDisk.DSSDSK", "MyDisk.DSSDSK.dssdsk"}, {"Other.dssdsk", "Other.dssdsk"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.fileRequests.clear();
        dialogs.files = {dir.getChildFile(c.typed)};
        click(button("saveAsButton"));
        ASSERT_EQ(dialogs.fileRequests.size(), 1u);
        EXPECT_EQ(dialogs.fileRequests[0].title, "Choose a file to save...");
        EXPECT_EQ(dialogs.fileRequests[0].patterns, "*.dssdsk");
        EXPECT_TRUE(dialogs.fileRequests[0].nativeDialog);
        EXPECT_TRUE(dir.getChildFile(c.saved).existsAsFile());
        EXPECT_EQ(content->filePath(), dir.getChildFile(c.saved).getFullPathName().toStdString());
        EXPECT_TRUE(button("saveButton").isEnabled());
        EXPECT_FALSE(disk().modified);
    }
    // First proposal: lastdirectory + the Disk's name; later ones: the current file.
    content->settings().setValue(SettingsKeys::lastDirectory, dir.getFullPathName() + "/");
    dialogs.files = {std::nullopt};
    click(button("saveAsButton"));
    EXPECT_EQ(dialogs.fileRequests.back().initial, dir.getChildFile("Other.dssdsk"));

    makeContent();
    newDisk();
    label("diskNameLabel").setText("Proposal", juce::sendNotificationSync);
    dialogs.files = {std::nullopt};
    click(button("saveAsButton"));
    EXPECT_EQ(dialogs.fileRequests.back().initial, dir.getChildFile("Proposal.dssdsk"));
}

TEST_F(DiskViewTest, SaveAsAsksBeforeReplacingAFileWhoseNameGotTheExtension)
{
    const auto existing = writeDiskFile("Mine.dssdsk", {"Irreplaceable"});
    newDisk();
    dialogs.files = {dir.getChildFile("Mine")};
    dialogs.answers = {false};
    click(button("saveAsButton"));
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
    click(button("saveAsButton")); // saving under the .DS1 name gives FLOPPY.DS1.dssdsk ...
    ASSERT_EQ(content->filePath(), dir.getChildFile("FLOPPY.DS1.dssdsk").getFullPathName().toStdString());
    // ... and a current path ending in .DS1 (compared without case) is proposed as .dssdsk.
    const juce::File floppy = dir.getChildFile("SYSTEM.ds1");
    floppy.replaceWithText("x");
    dialogs.files = {std::nullopt};
    content->settings().setValue(SettingsKeys::lastDirectory, floppy.getFullPathName());
    makeContent();
    newDisk();
    click(button("saveAsButton"));
    EXPECT_EQ(dialogs.fileRequests.back().initial, dir.getChildFile("SYSTEM.dssdsk"));
}

TEST_F(DiskViewTest, SaveThatCannotWriteShowsTheErrorAndKeepsModified)
{
    newDisk();
    label("diskNameLabel").setText("Unsaved", juce::sendNotificationSync);
    const juce::File target = dir.getChildFile("no such folder").getChildFile("x.dssdsk");
    dialogs.files = {target};
    click(button("saveAsButton"));
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_FALSE(dialogs.errors[0].isEmpty());
    EXPECT_TRUE(disk().modified);
    EXPECT_FALSE(target.exists());
    // The Disk has no file yet: Save stays off rather than aim at a file that was never written.
    EXPECT_TRUE(content->filePath().empty());
    EXPECT_FALSE(button("saveButton").isEnabled());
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
    EXPECT_EQ(label("diskNameLabel").getText(), ""); // the floppy import leaves the Disk nameless
    EXPECT_EQ(content->filePath(), floppy.getFullPathName().toStdString());
    EXPECT_TRUE(button("saveButton").isEnabled());

    const juce::File diskFile = dir.getChildFile("SYSTEM.dssdsk");
    dialogs.files = {diskFile};
    click(button("saveButton"));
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
    click(button("saveButton"));
    EXPECT_EQ(dialogs.questions.back().title, "Save Disk");
}

TEST_F(DiskViewTest, SaveAsksBeforeReplacingAFileChangedOnDiskSinceItWasOpened)
{
    const auto file = writeDiskFile("shared.dssdsk", {"Mine"});
    open(file);
    label("diskNameLabel").setText("Edited here", juce::sendNotificationSync);
    writeDiskFile("shared.dssdsk", {"Theirs"}, "Saved elsewhere"); // another program saves meanwhile

    dialogs.answers = {true, false}; // Save Disk: OK; the file changed: Cancel
    click(button("saveButton"));
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[1].title, "File changed on disk");
    // Return and Escape both keep the other program's file.
    EXPECT_EQ(dialogs.questions[1].defaultButton, Dialogs::DefaultButton::second);
    EXPECT_TRUE(dialogs.questions[1].message.contains(file.getFullPathName()));
    Disk check;
    check.load(file.getFullPathName().toStdString());
    EXPECT_EQ(check.systemNames(), (std::vector<std::string>{"Theirs"}));
    EXPECT_TRUE(disk().modified);

    dialogs.answers = {true, true}; // ... and Replace
    click(button("saveButton"));
    check.systems.clear();
    check.load(file.getFullPathName().toStdString());
    EXPECT_EQ(check.name, "Edited here");
    EXPECT_FALSE(disk().modified);

    // Unchanged since: Save asks only its own question.
    dialogs.answers = {true};
    click(button("saveButton"));
    EXPECT_EQ(dialogs.questions.size(), 5u);
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(DiskViewTest, SaveAsNeverWritesOverAFloppySystemFileWhateverItsName)
{
    // A name ending in .DS1 gets .dssdsk added; a floppy file kept under a Disk file's name is
    // told by its content.
    const juce::File renamed = dir.getChildFile("old.dssdsk");
    const juce::MemoryBlock zeros(11979, true);
    ASSERT_TRUE(renamed.replaceWithData(zeros.getData(), zeros.getSize()));
    newDisk();
    dialogs.files = {renamed};
    click(button("saveAsButton"));
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors[0].contains("which Tabrel only reads")) << dialogs.errors[0];
    juce::MemoryBlock after;
    ASSERT_TRUE(renamed.loadFileAsData(after));
    EXPECT_EQ(after, zeros);
    EXPECT_TRUE(content->filePath().empty());
}

TEST_F(DiskViewTest, OpenShowsWhatCouldNotBeRescuedWordedByWhatWasOpenedAndNothingWhenAllWasFound)
{
    // The system file names two multisounds; both .DMS files lie beside it, then one goes missing.
    std::vector<std::uint8_t> system(11979, 0);
    system[0] = 'A'; // slot A in use (its first program's name)
    system[1024] = 2;
    const char* names[] = {"HERE    ", "GONE    "};
    for (int e = 0; e < 2; ++e) {
        std::memcpy(system.data() + 1025 + 11 * e, names[e], 8);
        system[1025 + 11 * e + 8] = 0; // length 0
    }
    const juce::File floppy = dir.getChildFile("SYS.DS1");
    ASSERT_TRUE(floppy.replaceWithData(system.data(), system.size()));
    std::vector<std::uint8_t> dms(349, 0); // a header that says 0 words and 0 sounds
    for (const char* file : {"HERE.DMS", "GONE.DMS"})
        ASSERT_TRUE(dir.getChildFile(file).replaceWithData(dms.data(), dms.size()));

    open(floppy);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_TRUE(dialogs.warnings.empty()); // all found: no report

    ASSERT_TRUE(dir.getChildFile("GONE.DMS").deleteFile());
    open(floppy);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    ASSERT_FALSE(content->diskSession().loadReport().clean()) << "the missing GONE.DMS went unreported";
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].title, "Rescue report");
    EXPECT_TRUE(dialogs.warnings[0].message.startsWith(
        "Not everything in this floppy set could be read. The Disk holds what was kept:\n\n"))
        << dialogs.warnings[0].message;
    EXPECT_TRUE(dialogs.warnings[0].message.contains("GONE")) << dialogs.warnings[0].message;
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"System A"})); // what was kept is there

    // A Disk file's report speaks of the Disk file.
    dialogs.warnings.clear();
    const juce::File saved = dir.getChildFile("odd.dssdsk");
    {
        SystemImage image = demoImage("Odd");
        image.programs[0].params[10] = 0x85; // a byte MIDI cannot carry
        Disk disk("Odd");
        disk.addSystem(image);
        disk.save(saved.getFullPathName().toStdString());
    }
    open(saved);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_TRUE(dialogs.warnings[0].message.startsWith(
        "Not everything in this Disk file could be carried over. The Disk holds what was kept:\n\n"
        + saved.getFullPathName() + ": "))
        << dialogs.warnings[0].message;
    EXPECT_FALSE(dialogs.warnings[0].message.contains("floppy")) << dialogs.warnings[0].message;
}

TEST_F(DiskViewTest, NamesAreShownEscapedSoThatTheyCannotSplitOrReorderWhatIsShown)
{
    // A Disk's and a System's names may hold anything a file holds.
    const std::string systemName = "Sys\xE2\x80\xAEtem\nTwo";
    open(writeDiskFile("odd.dssdsk", {systemName}, "Evil\nDisk\x1B[2J\xC2\x9B"));
    EXPECT_EQ(label("diskNameLabel").getText(), "Evil\\u000ADisk\\u001B[2J\\u009B");

    juce::String question, proposed;
    dialogs.customAnswers.push_back([&](juce::AlertWindow& window) {
        question = window.getDescription();
        return 0;
    });
    click(button("removeButton"));
    EXPECT_EQ(question, "Are you sure you want to remove the system named Sys\\u202Etem\\u000ATwo from the Disk?");

    // Rename shows the name as the list does; Ok without an edit leaves the name as it was.
    dialogs.customAnswers.push_back([&](juce::AlertWindow& window) {
        proposed = window.getTextEditorContents("SystemNameTextbox");
        return 1;
    });
    click(button("renameButton"));
    EXPECT_EQ(proposed, "Sys\\u202Etem\\u000ATwo");
    EXPECT_EQ(disk().systems[0].name, systemName);
    EXPECT_FALSE(disk().modified);

    // The rescue report: one line per problem, whatever the floppy's names hold.
    std::vector<std::uint8_t> system(11979, 0);
    system[0] = 'A';
    system[1024] = 1;
    std::memcpy(system.data() + 1025, "GO\nNE\x1Bx ", 8);
    const juce::File floppy = dir.getChildFile("SYS.DS1");
    ASSERT_TRUE(floppy.replaceWithData(system.data(), system.size()));
    open(floppy);
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    const juce::StringArray lines = juce::StringArray::fromLines(dialogs.warnings[0].message);
    ASSERT_EQ(lines.size(), 3) << dialogs.warnings[0].message; // the heading, a blank line, the one problem
    EXPECT_TRUE(lines[2].startsWith(dir.getChildFile("GO").getFullPathName() + "\\u000ANE\\u001Bx.DMS: the multisound file is missing"))
        << lines[2];
}
