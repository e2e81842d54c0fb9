// SPDX-License-Identifier: GPL-3.0-or-later
// The shell: command table, look and feel, settings store, menus, About box and the quit question.
#include "AppTestSupport.h"

#include "AboutBox.h"
#include "CommandTable.h"
#include "Dss1Protocol.h"
#include "MainMenuBarModel.h"
#include "NoDisplayMessage.h"
#include "Settings.h"
#include "TabrelLookAndFeel.h"

#include <cstdlib>

namespace {

// One expected row of the command table. A key of 0 means the command has no default shortcut, and
// modifiers may be left out of a row, so {..., 'm'} stands for plain Ctrl+M.
struct CommandRow {
    juce::CommandID id;
    const char* shortName;
    const char* description;
    const char* category;
    char key;
    int modifiers = 0; // beside Ctrl
};

// Rows are looked up by id, so their order here does not matter; the order of the commands is
// checked apart, against the id list in the test below. A new command needs an entry in both
// places, or its texts and key go unchecked.
const CommandRow kCommands[] = {
    {0x2000, "Setup", "Allows you to set the input and output MIDI devices.", "MIDI", 'm'},
    {0x2001, "Wave", "Exports all sounds in a system as a set of Wave files packaged in a single zip file.", "Export", 'w'},
    {0x2002, "Soundfont",
     "Exports all multisounds in a system as a set of Soundfont 2 files packaged in a single zip file.", "Export", 's'},
    {0x20032, "About", "About Tabrel.", "Help", 'a'},
    {0x2004, "Show System...", "Shows the programs, multisounds and sounds of the selected System and plays them.",
     "System", 'i'},
    {0x2005, "Audio Setup...", "Chooses the audio output that the System windows play their keys on.", "System", 0},
    {0x2006, "Undo", "Takes back the last edit of the Disk.", "System", 'z'},
    {0x2007, "Redo", "Makes again the last edit taken back.", "System", 'z', juce::ModifierKeys::shiftModifier},
    {0x2008, "Send Programs Only",
     "Sends the 32 programs of the selected System alone, when the DSS-1 holds its multisounds already.", "MIDI", 0},
    {0x2009, "SFZ", "Exports all multisounds in a system as SFZ files with their Wave files packaged in a single zip file.",
     "Export", 0},
    {0x200A, "Add to Disk...", "Adds every System of Disk files, DSS-1 floppy sets and folders to the current Disk.",
     "File", 0},
    {0x200B, "All Systems...", "Exports every System of the Disk as a zip file of its own into one folder.", "Export", 0},
    {0x2010, "New", "Create an empty Disk that you can add Systems to using the Receive button.", "File", 'n'},
    {0x2011, "Open...", "Open a Disk file.", "File", 'o'},
    {0x2012, "Save", "Save the current Disk to a file.", "File", 0}, // Ctrl+S is the Soundfont export
    {0x2013, "Save As...", "Save the current Disk to a specific file.", "File", 's', juce::ModifierKeys::shiftModifier},
};

// The enabled state of each item of one menu, as the menu bar would show it now.
std::vector<std::pair<juce::String, bool>> menuItems(MainMenuBarModel& model, int index)
{
    // The iterator refers to the menu and does not keep a copy, so the menu must be a local that
    // outlives the loop. It does not go into submenus: "Open Recent" counts as one item whatever
    // it holds. A separator comes out as an empty text that is enabled, which is why the expected
    // lists contain {"", true}.
    std::vector<std::pair<juce::String, bool>> items;
    juce::PopupMenu menu = model.getMenuForIndex(index, {});
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.emplace_back(it.getItem().text, it.getItem().isEnabled);
    return items;
}

} // namespace

TEST_F(AppTest, CommandTableListsItsCommandsWithTheirNamesKeysAndCategories)
{
    juce::Array<juce::CommandID> ids;
    content->getAllCommands(ids);
    // Array equality compares order as well as content. The assertion stops the test here, since
    // the row checks make little sense against a different set of commands.
    ASSERT_EQ(ids, (juce::Array<juce::CommandID>{0x2000, 0x2001, 0x2002, 0x20032, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009,
                                                   0x200A, 0x200B, 0x2010, 0x2011, 0x2012, 0x2013}));

    for (const auto& row : kCommands) {
        SCOPED_TRACE(row.shortName);
        juce::ApplicationCommandInfo info(row.id);
        content->getCommandInfo(row.id, info);
        EXPECT_EQ(info.shortName, row.shortName);
        EXPECT_EQ(info.description, row.description);
        EXPECT_EQ(info.categoryName, row.category);
        // Whether a command is disabled depends on the state of the Disk and the selection, so
        // that bit is masked out; a tick or any other flag makes the test fail.
        EXPECT_EQ(info.flags & ~juce::ApplicationCommandInfo::isDisabled, 0);
        // A command without a shortcut must report an empty list of keys, not a key press with
        // code 0. The continue also keeps the lookup below from indexing that empty list.
        if (row.key == 0) {
            EXPECT_TRUE(info.defaultKeypresses.isEmpty());
            continue;
        }
        ASSERT_EQ(info.defaultKeypresses.size(), 1);
        // The modifiers are part of the comparison because some letters serve two commands: Ctrl+Z
        // is Undo and Ctrl+Shift+Z is Redo, Ctrl+S is the Soundfont export and Ctrl+Shift+S is
        // Save As.
        EXPECT_EQ(info.defaultKeypresses[0], juce::KeyPress(row.key, juce::ModifierKeys::commandModifier | row.modifiers, 0));
        // The key reaches the command through the manager's key mappings.
        EXPECT_EQ(commandManager->getKeyMappings()->findCommandForKeyPress(info.defaultKeypresses[0]), row.id);
    }
    // 0x2003 is not in the table. Asking about such an id must leave the info blank, and
    // performing it must return false, which tells JUCE that the command was not handled here.
    juce::ApplicationCommandInfo other(0x2003);
    content->getCommandInfo(0x2003, other);
    EXPECT_TRUE(other.shortName.isEmpty());
    EXPECT_FALSE(content->perform(juce::ApplicationCommandTarget::InvocationInfo(0x2003)));
}

TEST_F(AppTest, ExportCommandsAreActiveOnlyWithASelectedSystem)
{
    // Reads the state afresh from the command table at each call. Wave and Soundfont must agree
    // with each other, so the value returned for Wave speaks for both.
    auto exportActive = [this] {
        juce::ApplicationCommandInfo info(CommandIDs::exportWave);
        content->getCommandInfo(CommandIDs::exportWave, info);
        juce::ApplicationCommandInfo sf(CommandIDs::exportSoundfont);
        content->getCommandInfo(CommandIDs::exportSoundfont, sf);
        EXPECT_EQ((info.flags & juce::ApplicationCommandInfo::isDisabled) != 0,
                  (sf.flags & juce::ApplicationCommandInfo::isDisabled) != 0);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    };
    const std::vector<std::pair<juce::String, bool>> disabled{{"Wave", false}, {"Soundfont", false}, {"SFZ", false}, {"All Systems...", false}};
    EXPECT_FALSE(exportActive());
    // Menu 2 is Export. This compares what the menu shows with what the command table reports, so
    // the two cannot drift apart.
    EXPECT_EQ(menuItems(content->menuModel(), 2), disabled);

    // Ctrl+S is the Soundfont export: without a selection it does nothing at all (no chooser, no save).
    EXPECT_FALSE(commandManager->invokeDirectly(CommandIDs::exportSoundfont, false));

    // The test selects no row itself: once the file is open, a System must already be selected for
    // the exports to be active.
    open(writeDiskFile("two.dssdsk", {"A", "B"}));
    EXPECT_TRUE(exportActive());
    const std::vector<std::pair<juce::String, bool>> enabled{{"Wave", true}, {"Soundfont", true}, {"SFZ", true}, {"All Systems...", true}};
    EXPECT_EQ(menuItems(content->menuModel(), 2), enabled);

    // The Disk stays loaded here, so this shows that the selection, and not the mere presence of a
    // Disk, makes the Wave and Soundfont exports active.
    list().deselectAllRows();
    EXPECT_FALSE(exportActive());
}

TEST_F(AppTest, MenuBarHasFileMidiExportSystemAndHelpMenus)
{
    EXPECT_EQ(content->menuModel().getMenuBarNames(), (juce::StringArray{"File", "MIDI", "Export", "System", "Help"}));
    const std::vector<std::pair<juce::String, bool>> midi{{"Setup", true}, {"Send Programs Only", false}}, help{{"About", true}},
        system{{"Show System...", false}, {"Audio Setup...", true}, {"", true}, {"Undo", false}, {"Redo", false}};
    EXPECT_EQ(menuItems(content->menuModel(), 1), midi);
    EXPECT_EQ(menuItems(content->menuModel(), 3), system);
    EXPECT_EQ(menuItems(content->menuModel(), 4), help);
    // Index 5 is one past the last of the five menus, and must give an empty menu.
    EXPECT_TRUE(menuItems(content->menuModel(), 5).empty());
    // No Disk yet: New and Open, Open Recent disabled (no file opened yet), Save and Save As disabled.
    // (Quit, the application's command, follows them in the app; this fixture has no application.)
    const std::vector<std::pair<juce::String, bool>> file{
        {"New", true},           {"Open...", true}, {"Open Recent", false},   {"Add to Disk...", true},
        {"", true},              {"Save", false},   {"Save As...", false},    {"", true}};
    EXPECT_EQ(menuItems(content->menuModel(), 0), file);
}

TEST_F(AppTest, TheFileButtonsAreTheFileMenusCommands)
{
    // Asks the command table and not the button, so that the comparison in agree has two separate
    // sources.
    auto active = [this](juce::CommandID id) {
        juce::ApplicationCommandInfo info(id);
        content->getCommandInfo(id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    };
    // Called after each change of state: without a Disk, with a Disk that has no file, and after
    // Save As. A button that is not refreshed after one of these steps shows up as a mismatch with
    // its command.
    auto agree = [&] {
        EXPECT_EQ(button("saveButton").isEnabled(), active(CommandIDs::saveDisk));
        EXPECT_EQ(button("saveAsButton").isEnabled(), active(CommandIDs::saveDiskAs));
    };
    agree();
    EXPECT_FALSE(active(CommandIDs::saveDiskAs));

    // Ctrl+N (the command) asks what the New button asks, and makes the same Disk.
    dialogs.answers = {true};
    // Passing false runs the command synchronously, so the question and the new Disk can be
    // checked on the next lines. The scripted answer has to be in place before the call.
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::newDisk, false));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].title, "New Disk");
    ASSERT_NE(content->currentDisk(), nullptr);
    agree();
    EXPECT_TRUE(active(CommandIDs::saveDiskAs));
    EXPECT_FALSE(active(CommandIDs::saveDisk)); // no file yet

    // Save As through the command writes the file the chooser names; then Save is active, as its button.
    dialogs.files.push_back(dir.getChildFile("menu.dssdsk"));
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::saveDiskAs, false));
    EXPECT_TRUE(dir.getChildFile("menu.dssdsk").existsAsFile());
    EXPECT_EQ(content->documentTitle(), "Tabrel - menu.dssdsk");
    agree();
    EXPECT_TRUE(active(CommandIDs::saveDisk));

    // Open through its button: the same chooser as the command's.
    dialogs.files.push_back(std::nullopt);
    // The queued nullopt names no file, so neither request opens anything and the Disk from the
    // steps above stays as it is.
    click(button("openButton"));
    dialogs.files.push_back(std::nullopt);
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::openDisk, false));
    // Guards the size() - 2 below, which would wrap round with fewer than two requests. Counting
    // from the end skips the request that Save As made earlier.
    ASSERT_GE(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[dialogs.fileRequests.size() - 1].title, "Choose a file to open...");
    EXPECT_EQ(dialogs.fileRequests[dialogs.fileRequests.size() - 2].title, "Choose a file to open...");
}

TEST_F(AppTest, RecentFilesKeepTheLastEightOpenedOrSavedNewestFirstAndOpenAsOpenDoes)
{
    // Nine files, d0 to d8, are one more than the list holds, so the oldest has to fall out.
    std::vector<juce::File> files;
    for (int i = 0; i < 9; ++i)
        files.push_back(writeDiskFile("d" + juce::String(i) + ".dssdsk", {"S" + std::to_string(i)}));
    for (const auto& file : files)
        open(file);
    open(files[3]); // again: moves to the front, once
    // Opening d0 to d8 leaves d8 down to d1, with d0 pushed out. Opening d3 again moves it up
    // without a second entry, which gives d3, d8, d7, d6, d5, d4, d2, d1: eight paths. The loop
    // builds the tail of that list and skips 3.
    juce::StringArray expected{files[3].getFullPathName()};
    for (int i = 8; i >= 1; --i)
        if (i != 3)
            expected.add(files[static_cast<std::size_t>(i)].getFullPathName());
    EXPECT_EQ(recentFileList(content->settings()), expected);

    // Kept across a restart, under its own key.
    content->settings().saveIfNeeded();
    makeContent();
    // The list is stored as one setting with a path on each line, in the same order as
    // recentFileList returns it.
    EXPECT_EQ(juce::StringArray::fromLines(setting(SettingsKeys::recentFiles)), expected);
    // Choosing one opens it; over a modified Disk, Open's question comes first.
    content->menuModel().menuItemSelected(MainMenuBarModel::kRecentBase + 1, 0);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"S8"}));
    label("diskNameLabel").setText("Changed", juce::sendNotificationSync);
    // The answer false refuses to drop the changes, so the list of Systems must be the same after
    // the question as before it.
    dialogs.answers = {false};
    content->menuModel().menuItemSelected(MainMenuBarModel::kRecentBase + 0, 0);
    EXPECT_EQ(dialogs.questions.back().title, "Changes not saved!");
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"S8"}));
    content->menuModel().menuItemSelected(MainMenuBarModel::kClearRecent, 0);
    EXPECT_TRUE(recentFileList(content->settings()).isEmpty());
}

TEST_F(AppTest, TitleNamesTheDiskFileAndMarksUnsavedChanges)
{
    juce::String title;
    // The title is checked in two ways: documentTitle() is asked directly, while this callback
    // records what is pushed to the window. The lambda holds title by reference, so title must
    // stay alive while edits can still fire it.
    content->onTitleChanged = [&](const juce::String& t) { title = t; };
    EXPECT_EQ(content->documentTitle(), "Tabrel");
    newDisk();
    EXPECT_EQ(content->documentTitle(), "Tabrel");
    label("diskNameLabel").setText("Edited", juce::sendNotificationSync);
    EXPECT_EQ(title, "Tabrel *");
    // The Disk was edited just above, so opening another file asks first, and the answer has to be
    // queued before open is called.
    dialogs.answers = {true};
    open(writeDiskFile("songs.dssdsk", {"A", "B"}));
    EXPECT_EQ(title, "Tabrel - songs.dssdsk");
    // A change to the order of the Systems counts as an edit just as a new name does. The file
    // holds two Systems so that there is something to move.
    click(button("downButton"));
    EXPECT_EQ(title, "Tabrel - songs.dssdsk *");
    dialogs.answers = {true};
    click(button("saveButton"));
    EXPECT_EQ(title, "Tabrel - songs.dssdsk");
}

TEST_F(AppTest, ADroppedDiskOrFloppyFileOpensAsOpenDoes)
{
    const auto file = writeDiskFile("dropped.dssdsk", {"Dropped"});
    EXPECT_TRUE(content->isInterestedInFileDrag({file.getFullPathName()}));
    // This path need not exist: interest is decided from the name alone, and the lower-case ending
    // .ds1 is accepted as well. Whether the file can be read is found out at the drop.
    EXPECT_TRUE(content->isInterestedInFileDrag({"/x/SYSTEM.ds1"}));
    EXPECT_FALSE(content->isInterestedInFileDrag({"/x/notes.txt"}));
    // One file per drop: two paths are refused even when each of them would be accepted alone.
    EXPECT_FALSE(content->isInterestedInFileDrag({file.getFullPathName(), file.getFullPathName()}));
    content->filesDropped({file.getFullPathName()}, 200, 100);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Dropped"}));
    EXPECT_EQ(content->filePath(), file.getFullPathName().toStdString());
    // A file that does not load: the load's error box, the Disk kept.
    content->filesDropped({dir.getChildFile("gone.dssdsk").getFullPathName()}, 200, 100);
    // The assertion protects the errors[0] below. The count of one also shows that the successful
    // drop before it raised no error.
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors[0].startsWith("Unable to load the file."));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Dropped"}));
}

TEST_F(AppTest, AFileThatComesWhileADialogIsOpenOpensOnceItHasClosed)
{
    const auto file = writeDiskFile("later.dssdsk", {"Later"});
    const juce::String path = file.getFullPathName();
    // The three ways in which a path reaches the content while another window is modal. They
    // differ in the calls made below: handedOver passes the path directly, dropped stops after the
    // drag moves, and draggedAway adds the drag exit.
    enum class Comes { handedOver, dropped, draggedAway };
    const struct {
        const char* name;
        Comes comes;
        bool modified;
        bool answer; // to the unsaved-changes question
        bool opens;
    } cases[] = {
        {"handed over by a second start", Comes::handedOver, false, false, true},
        {"handed over onto a modified Disk, OK", Comes::handedOver, true, true, true},
        {"handed over onto a modified Disk, Cancel", Comes::handedOver, true, false, false},
        // The drop that JUCE swallows on a blocked window: the target only saw the drag move.
        {"dropped on the blocked window", Comes::dropped, false, false, true},
        {"dragged over the blocked window and away", Comes::draggedAway, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case an unmodified Disk without a path, whatever the case before it opened.
        // Making that Disk may ask questions of its own, so they are cleared before the counting
        // starts.
        newDisk();
        if (c.modified)
            label("diskNameLabel").setText("Edited", juce::sendNotificationSync);
        ASSERT_EQ(content->diskSession().modified(), c.modified);
        dialogs.questions.clear();

        juce::Component dialog; // stands for any open dialog or transfer window
        // From here until exitModalState this component blocks the content. It lives on the stack,
        // so the modal state has to end before the loop body does.
        dialog.enterModalState(false);
        if (c.comes == Comes::handedOver)
            content->openFileWhenFree(path);
        else {
            // filesDropped is not called for either drag case. The only sign that the pointer left
            // without dropping is fileDragExit, so a drag that ends without it has to count as a
            // drop.
            content->fileDragEnter({path}, 200, 100);
            content->fileDragMove({path}, 210, 100);
            if (c.comes == Comes::draggedAway)
                content->fileDragExit({path});
        }
        // Runs the message loop long enough for an opening that does not wait for the dialog to
        // show itself. No question may appear yet either, since it would come up on top of the
        // dialog.
        pump(300);
        EXPECT_EQ(content->filePath(), "") << "opened behind the dialog";
        EXPECT_TRUE(dialogs.questions.empty());

        // Queued only after the checks above, so that the answer is there for the question that
        // follows the closing of the dialog.
        if (c.modified)
            dialogs.answers.push_back(c.answer);
        dialog.exitModalState(0);
        // Waits for the pending path to be taken, for two seconds at most. In the draggedAway case
        // it may be empty from the start, so the further pump gives a late opening or question
        // time to appear before the final checks.
        pumpUntil([&] { return content->fileWaitingToOpen().isEmpty(); }, 2000);
        pump(300);
        EXPECT_EQ(content->fileWaitingToOpen(), "");
        EXPECT_EQ(dialogs.questions.size(), c.modified ? 1u : 0u);
        // After a refusal or a drag away the path must still be empty, as newDisk left it, and the
        // list of Systems below must be empty too.
        EXPECT_EQ(content->filePath(), c.opens ? path.toStdString() : std::string());
        EXPECT_EQ(listedNames(), c.opens ? std::vector<std::string>{"Later"} : std::vector<std::string>{});
        EXPECT_TRUE(dialogs.errors.empty());
    }
}

TEST_F(AppTest, AboutNamesTabrelItsVersionAndItsAuthors)
{
    EXPECT_TRUE(content->perform(juce::ApplicationCommandTarget::InvocationInfo(CommandIDs::about)));
    ASSERT_EQ(dialogs.infos.size(), 1u);
    EXPECT_EQ(dialogs.infos[0].title, "About Tabrel");
    // The release by major and minor ("Tabrel 1.3" for 1.3.1), not the full version.
    EXPECT_TRUE(dialogs.infos[0].message.contains("Tabrel " TABREL_VERSION_MAJOR_MINOR "\n"));
    EXPECT_FALSE(dialogs.infos[0].message.contains(TABREL_VERSION));
    EXPECT_TRUE(dialogs.infos[0].message.contains("the Tabrel developers"));
}

TEST_F(AppTest, LookAndFeelSetsFifteenColoursToLightSkyBlueAndIsTheDefault)
{
    // A plain look and feel serves as the reference for the colours that must stay untouched, so
    // no default value has to be written down here.
    const juce::LookAndFeel_V2 plain;
    const auto ids = tabrelColourIds();
    EXPECT_EQ(ids.size(), 15);
    for (int id : ids) {
        SCOPED_TRACE(juce::String::toHexString(id).toStdString());
        EXPECT_EQ(content->tabrelLookAndFeel().findColour(id), juce::Colour(0xFF87CEFAu));
    }
    // Other colours keep the defaults.
    EXPECT_EQ(content->tabrelLookAndFeel().findColour(juce::TextButton::textColourOffId),
              plain.findColour(juce::TextButton::textColourOffId));
    // Compares addresses: the default must be this very object, not one with equal colours.
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &content->tabrelLookAndFeel());
}

TEST_F(AppTest, EveryFontIsDrawnInTheEmbeddedDejaVuSansWhateverTypefaceItNames)
{
    // Whatever the machine has installed (or not): the typeface comes from the program itself.
    for (const char* name : {"", "Liberation Sans", "Noto Sans", "Verdana", "No Such Typeface"}) {
        for (const bool bold : {false, true}) {
            SCOPED_TRACE(std::string(name) + (bold ? " bold" : ""));
            // The empty name stands for a font made without any typeface name, which takes a
            // different constructor from the named ones.
            juce::Font font = juce::String(name).isEmpty() ? juce::Font(14.0f) : juce::Font(name, 14.0f, 0);
            font.setBold(bold);
            const juce::Typeface::Ptr face = font.getTypefacePtr();
            // The face is dereferenced on the next lines, so a null one has to end the test here.
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->getName(), "DejaVu Sans");
            // "Book" is the name DejaVu Sans gives its regular style, so a plain font does not
            // report "Regular".
            EXPECT_EQ(face->getStyle(), bold ? "Bold" : "Book");
        }
    }
    // So a text takes the same room whatever typeface is asked for.
    EXPECT_FLOAT_EQ(juce::Font("Liberation Sans", 14.0f, 0).getStringWidthFloat("Open Cancel"),
                    juce::Font(14.0f).getStringWidthFloat("Open Cancel"));
}

TEST_F(AppTest, FirstRunSettingsAreTheDefaults)
{
    // The default directory ends with a slash. The check before adding one matters when the tests
    // run in the root directory, where "/" must not become "//".
    juce::String cwd = juce::File::getCurrentWorkingDirectory().getFullPathName();
    if (!cwd.endsWith("/"))
        cwd += "/";
    EXPECT_EQ(setting(SettingsKeys::midiInDevice), "");
    EXPECT_EQ(setting(SettingsKeys::midiOutDevice), "");
    EXPECT_EQ(setting(SettingsKeys::midiChannel), "1");
    EXPECT_EQ(setting(SettingsKeys::lastDirectory), cwd);
    // The same setting read as a number, where the line for midiChannel above compares its stored
    // text.
    EXPECT_EQ(settingMidiChannel(content->settings()), 1);

    const auto options = tabrelPropertiesOptions();
    EXPECT_EQ(options.applicationName, "Tabrel");
    EXPECT_EQ(options.filenameSuffix, "config");
    EXPECT_EQ(options.folderName, "Tabrel");
    EXPECT_EQ(options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE(options.commonToAllUsers);
    EXPECT_FALSE(options.ignoreCaseOfKeyNames);
    EXPECT_FALSE(options.doNotSave);
    // Changes reach the file up to three seconds late, so a test that looks at the file itself has
    // to force a save or destroy the store first.
    EXPECT_EQ(options.millisecondsBeforeSaving, 3000);
}

TEST_F(AppTest, SettingsAreWrittenAndReadBackAcrossRestarts)
{
    content->settings().setValue(SettingsKeys::midiChannel, "7");
    content->settings().setValue(SettingsKeys::lastDirectory, "/tmp/x/");
    makeContent(); // the old store writes its pending changes when the old content goes
    EXPECT_EQ(setting(SettingsKeys::midiChannel), "7");
    EXPECT_EQ(setting(SettingsKeys::lastDirectory), "/tmp/x/");
    // A key that was not set must still give its default once a settings file exists.
    EXPECT_EQ(setting(SettingsKeys::midiInDevice), "");
}

TEST(SettingsFile, CorruptOrUnreadableFilesGiveTheDefaults)
{
    const juce::File dir = uniqueTempDirectory("tabrel-settings");
    ASSERT_TRUE(dir.isDirectory());
    struct Case {
        const char* name;
        // The file is made when the case runs, not when the table is built. The lambdas hold dir
        // by reference, so it must outlive the table.
        std::function<juce::File()> make;
    };
    const Case cases[] = {
        {"missing", [&] { return dir.getChildFile("missing.config"); }},
        {"not xml",
         [&] {
             auto f = dir.getChildFile("garbage.config");
             f.replaceWithText("\x01\x02<<<not a properties file");
             return f;
         }},
        {"truncated xml",
         [&] {
             auto f = dir.getChildFile("cut.config");
             // The text breaks off inside the VALUE tag, after a readable channel of 5. The
             // expected channel is still 1, so nothing may be taken from a file that does not
             // parse as a whole.
             f.replaceWithText("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"midichannel\" val=\"5\"");
             return f;
         }},
        {"a directory", [&] {
             auto f = dir.getChildFile("dir.config");
             f.createDirectory();
             return f;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store keeps only a pointer to its fallback set. Declared before the store, defaults
        // is destroyed after it; the other order would leave the store with a dangling pointer.
        juce::PropertySet defaults;
        fillDefaultSettings(defaults);
        juce::PropertiesFile store(c.make(), tabrelPropertiesOptions());
        store.setFallbackPropertySet(&defaults);
        EXPECT_EQ(store.getValue(SettingsKeys::midiChannel), "1");
        EXPECT_EQ(store.getValue(SettingsKeys::midiInDevice), "");
        EXPECT_EQ(settingMidiChannel(store), 1);
    }
    dir.deleteRecursively();
}

TEST(SettingsFile, MidiChannelIsReadByTheAtolRule)
{
    // atol skips leading blanks, accepts a sign and stops at the first character that is not a
    // digit: "7abc" gives 7, and text without a number gives 0. The index is the channel minus
    // one, wrapped into 0 to 15: 17 gives 16 and so 0, 0 gives -1 and so 15, -2 gives -3 and so
    // 13. LONG_MAX is 15 modulo 16, which gives 14.
    const struct {
        const char* text;
        long channel;
        int index;
    } cases[] = {
        {"1", 1, 0},   {"16", 16, 15}, {"", 0, 15},     {"abc", 0, 15},   {"7abc", 7, 6},
        {" 3", 3, 2},  {"+4", 4, 3},   {"-2", -2, 13},  {"17", 17, 0},    {"99999999999999999999999", LONG_MAX, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        juce::PropertySet settings;
        settings.setValue(SettingsKeys::midiChannel, c.text);
        EXPECT_EQ(settingMidiChannel(settings), c.channel);
        EXPECT_EQ(channelIndexFromSetting(settingString(settings, SettingsKeys::midiChannel)), c.index);
    }
}

TEST(SettingsFile, LinuxPlaceFollowsXdgConfigHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied before the first setenv, which may invalidate the pointer that getenv returned. After
    // this line saved is only compared with null.
    const std::string restore = saved != nullptr ? saved : "";
    const auto options = tabrelPropertiesOptions();

    setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(defaultSettingsFile(options).getFullPathName(), "/tmp/xdg-test/Tabrel/Tabrel.config");
    const juce::String home = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName();
    // The XDG rule takes absolute paths only, so an empty or relative value must lead to the same
    // place as an unset variable.
    for (const char* ignored : {"", "relative/dir"}) {
        setenv("XDG_CONFIG_HOME", ignored, 1);
        EXPECT_EQ(defaultSettingsFile(options).getFullPathName(), home + "/.config/Tabrel/Tabrel.config");
    }
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(defaultSettingsFile(options).getFullPathName(), home + "/.config/Tabrel/Tabrel.config");
    // Nothing to do when the variable was unset at the start, since unsetenv above has already
    // brought that state back. An empty value is put back as empty, not left unset.
    if (saved != nullptr)
        setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
}

TEST_F(AppTest, QuitAsksOnlyWhenTheDiskHasUnsavedChanges)
{
    EXPECT_TRUE(content->confirmQuit(nullptr)); // no Disk
    newDisk();
    EXPECT_TRUE(content->confirmQuit(nullptr)); // not modified
    EXPECT_EQ(dialogs.questions.size(), 1u);    // only New's

    label("diskNameLabel").setText("Changed", juce::sendNotificationSync);
    ASSERT_TRUE(disk().modified);
    // The answers are used in order: the first confirmQuit gets false and keeps the program open,
    // the second gets true and lets it quit.
    dialogs.answers = {false, true};
    EXPECT_FALSE(content->confirmQuit(nullptr));
    EXPECT_TRUE(content->confirmQuit(nullptr));
    // New's question and the two from confirmQuit make three, so index 1 is the first quit
    // question.
    ASSERT_EQ(dialogs.questions.size(), 3u);
    const auto& q = dialogs.questions[1];
    EXPECT_EQ(q.title, "Changes not saved!");
    EXPECT_EQ(q.message, "Your current Disk has not been saved since it was last modified. Are you sure you want "
                         "to quit the program and lose your changes?");
    EXPECT_EQ(q.button1, "Yes");
    EXPECT_EQ(q.button2, "No");
    EXPECT_EQ(q.defaultButton, Dialogs::DefaultButton::second); // Return keeps the program running
    EXPECT_EQ(disk().name, "Changed"); // "No" kept the Disk
}

TEST(NoDisplay, TheMessageAddsWhyTheDisplayZeroWasNotUsedWhenDisplayIsUnsetAndItsSocketIsThere)
{
    const juce::File folder = uniqueTempDirectory("tabrel-x11-unix");
    const std::filesystem::path withSocket = folder.getChildFile("with").getFullPathName().toStdString();
    const std::filesystem::path empty = folder.getChildFile("empty").getFullPathName().toStdString();
    std::filesystem::create_directories(withSocket);
    std::filesystem::create_directories(empty);
    // An ordinary empty file named X0 stands in for the display's socket, which works because the
    // message depends on the entry being there and not on a connection to it.
    ASSERT_TRUE(folder.getChildFile("with").getChildFile("X0").replaceWithText(""));

    const std::string needs = "Tabrel needs a display; use tabrel-cli on machines without one.\n";
    const std::string why = "DISPLAY is not set, and the display :0 did not let Tabrel in; start Tabrel with the "
                            "DISPLAY and XAUTHORITY of the desktop session that shows it.\n";
    const struct {
        const char* display;
        // Points to one of the two paths above, which must outlive the table.
        const std::filesystem::path* sockets;
        std::string expected;
    } cases[] = {
        {nullptr, &withSocket, needs + why},
        {"", &withSocket, needs + why}, // empty is unset to the framework too
        {nullptr, &empty, needs},
        {":5", &withSocket, needs}, // a display named, so not :0 that was tried
    };
    for (const auto& c : cases) {
        // An unset DISPLAY is a null pointer here and must not be used as text, so the trace gets
        // a word in its place.
        SCOPED_TRACE(c.display == nullptr ? "unset" : c.display);
        EXPECT_EQ(noDisplayMessage(c.display, *c.sockets), c.expected);
    }
    folder.deleteRecursively();
}
