// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainContentComponent.h"

#include "AboutBox.h"
#include "CommandTable.h"
#include "DiskEditAction.h"
#include "MidiSetupDialog.h"
#include "JuceAuditionOutput.h"
#include "Settings.h"
#include "SystemEditor.h"
#include "SystemWindows.h"
#include "TabrelLookAndFeel.h"
#include "Utf8.h"

#include "Disk.h"

#include <boost/filesystem/path.hpp>
#include <boost/locale/generator.hpp>

#include <locale>

namespace {

// Narrow strings are UTF-8 from here on, paths included.
void installUtf8Locale()
{
    try {
        boost::locale::generator generator;
        const std::locale locale = generator("");
        // The global locale serves locales and streams made from now on. Boost's paths convert
        // with the locale imbued in them, so they are given it separately.
        std::locale::global(locale);
        boost::filesystem::path::imbue(locale);
    } catch (const std::exception&) {
        // An unusable user locale: keep the classic one rather than refuse to start.
    }
}

// The first paint of the process gives the keyboard focus to New.
bool firstPaintDone = false;

} // namespace

// The order of the steps matters. The look and feel is in place before any component is built, the
// settings are loaded before the audio output, editor and windows that are handed them, and the
// editor exists before the windows receive it. The Disk view comes last.
MainContentComponent::MainContentComponent(juce::ApplicationCommandManager* manager, ContentServices services)
    : commandManager(manager), midiDrivers(services.midiDrivers), dialogs(services.dialogs)
{
    setSize(kWidth, kHeight);
    installUtf8Locale();

    applyTabrelColours(lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    juce::Typeface::clearTypefaceCache(); // fonts made before now take the embedded typeface too

    propertiesOptions = tabrelPropertiesOptions();
    properties = std::make_unique<juce::PropertiesFile>(services.settingsFile, propertiesOptions);
    fillDefaultSettings(defaultSettings);
    // A setting missing from the file is read from the defaults, so callers need no default of
    // their own.
    properties->setFallbackPropertySet(&defaultSettings);

    menuBarModel = std::make_unique<MainMenuBarModel>(commandManager);
    // The list is read from the settings at each call, so the menu needs no copy of its own to
    // keep up to date.
    menuBarModel->recentFiles = [this] { return recentFileList(*properties); };
    menuBarModel->openRecent = [this](const juce::String& path) { openFile(path); };
    menuBarModel->clearRecent = [this] { properties->setValue(SettingsKeys::recentFiles, juce::String()); };
    menuBar = std::make_unique<juce::MenuBarComponent>(menuBarModel.get());
    menuBar->setBounds(0, 0, kWidth, lookAndFeel.getDefaultMenuBarHeight());
    addAndMakeVisible(*menuBar);

    // An output handed in by the owner is used but not owned; only the one made here is kept in
    // ownedAuditionOutput and destroyed with this component.
    AuditionOutput* output = services.auditionOutput;
    if (output == nullptr) {
        ownedAuditionOutput = std::make_unique<JuceAuditionOutput>(*properties);
        output = ownedAuditionOutput.get();
    }
    editor = std::make_unique<SystemEditor>(session, undo, dialogs, *properties);
    // The editor's changes end in the same afterEdit as the main window's own, so the windows,
    // list, buttons and title are brought up to date in one place.
    editor->changed = [this] { afterEdit(); };
    windows = std::make_unique<SystemWindows>(*output, dialogs, *properties);
    windows->setEditor(editor.get());
    windows->setHome(this);
    windows->setCommands(commandManager, this, this); // the main window's keys and commands in the System windows too
    // Export Sound refuses what the document's exports refuse: any file the Disk was read from.
    windows->checkExportTarget = [this](const std::string& target) { session.checkTarget(target, true); };
    windows->writeExportFile = [this](const std::string& target, const std::vector<std::uint8_t>& bytes) {
        session.writeFile(target, bytes);
    };

    buildDiskView();
}

MainContentComponent::~MainContentComponent()
{
    // An open menu would otherwise outlast the model and the look and feel it is drawn with.
    juce::PopupMenu::dismissAllActiveMenus();
    // The windows go while the editor, the session and the audio output they were handed still
    // exist.
    windows.reset();
    menuBar.reset();
    // Stop a running transfer while everything it uses is still there.
    sendTask.reset();
    receiveTask.reset();
    // Only our own look and feel is withdrawn; a default set by someone else since then stays. It
    // has to happen here, because JUCE must not be left with a default that is about to be
    // destroyed.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        juce::Typeface::clearTypefaceCache();
    }
}

void MainContentComponent::paint(juce::Graphics&)
{
    // The flag belongs to the process and not to the component, so a second content component does
    // not take the focus at its first paint. It is set before the focus moves, so that a repaint
    // caused by that does nothing.
    if (firstPaintDone)
        return;
    firstPaintDone = true;
    // A Disk opened before the window first shows (a file on the command line) keeps its list a Tab stop.
    systemList.setWantsKeyboardFocus(systemListModel.getNumRows() > 0);
    focusNewButton();
}

void MainContentComponent::focusNewButton()
{
    // JUCE expects a component to be on screen when it grabs the focus.
    if (isShowing())
        newButton.grabKeyboardFocus();
}

juce::ApplicationCommandTarget* MainContentComponent::getNextCommandTarget()
{
    // Commands this component does not handle, quit among them, are passed up to a parent that is
    // a command target.
    return findFirstTargetParentComponent();
}

void MainContentComponent::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    commands.addArray(contentCommandIds());
}

void MainContentComponent::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // True means that the command was one of the file commands and is now filled in. Those depend
    // only on whether a Disk is open and whether it has a path.
    if (fillFileCommandInfo(commandID, result, session.isOpen(), !session.path().empty()))
        return;
    // All three are needed: an open Disk, a selected row and at least one System. session.disk()
    // is reached only once isOpen has held.
    const bool exportsActive = session.isOpen() && selectedRow() >= 0 && !session.disk().systems.empty();
    fillCommandInfo(commandID, result, exportsActive, undo.canUndo(), undo.canRedo());
    // The menu says what Undo and Redo will do: "Undo Remove System 'Piano'".
    if (commandID == CommandIDs::undo && undo.canUndo())
        result.shortName = "Undo " + undo.getUndoDescription();
    else if (commandID == CommandIDs::redo && undo.canRedo())
        result.shortName = "Redo " + undo.getRedoDescription();
}

bool MainContentComponent::perform(const InvocationInfo& info)
{
    // A menu command's error is shown like a button's; it must not escape into the message loop.
    try {
        // Commands that return at once leave the title to others, such as afterEdit for edits. The
        // four file commands break out instead, to reach the title update below.
        switch (info.commandID) {
        case CommandIDs::midiSetup:
            showMidiSetup();
            return true;
        case CommandIDs::exportWave:
            exportWaveFiles();
            return true;
        case CommandIDs::exportSoundfont:
            exportSoundFonts();
            return true;
        case CommandIDs::exportSfz:
            exportSfzFiles();
            return true;
        case CommandIDs::exportAllSystems:
            exportEverySystem();
            return true;
        case CommandIDs::about:
            showAbout(dialogs);
            return true;
        case CommandIDs::showSystem:
            showSystemWindow(selectedRow());
            return true;
        case CommandIDs::audioSetup:
            windows->audioOutput().showSetup(dialogs);
            return true;
        case CommandIDs::undo:
            editor->undo();
            return true;
        case CommandIDs::redo:
            editor->redo();
            return true;
        case CommandIDs::sendProgramsOnly:
            sendSystem(true);
            return true;
        case CommandIDs::addToDisk:
            addToDisk();
            return true;
        case CommandIDs::newDisk:
            newDisk();
            break;
        case CommandIDs::openDisk:
            openDisk();
            break;
        case CommandIDs::saveDisk:
            saveDisk();
            break;
        case CommandIDs::saveDiskAs:
            saveDiskAs();
            break;
        default:
            // False tells JUCE that the command was not handled here.
            return false;
        }
    } catch (const std::exception& e) {
        dialogs.showError(displayText(e.what()));
    } catch (...) {
        dialogs.showError("Unknown exception");
    }
    // Reached by the file commands and after any error. A command that failed still counts as
    // handled, since its error has been shown.
    updateTitle();
    return true;
}

void MainContentComponent::afterEdit()
{
    // The session may have no Disk, and then the open windows are not refreshed.
    if (session.isOpen())
        windows->refresh(session.disk());
    refreshList();
    updateButtons();
    updateTitle();
    // Makes JUCE ask getCommandInfo again, so that the menus follow what can now be undone, redone
    // or exported.
    if (commandManager != nullptr)
        commandManager->commandStatusChanged();
}

void MainContentComponent::buttonClicked(juce::Button* button)
{
    // The four file buttons are the File menu's commands.
    for (auto [fileButton, id] : {std::pair{&newButton, CommandIDs::newDisk}, std::pair{&openButton, CommandIDs::openDisk},
                                  std::pair{&saveButton, CommandIDs::saveDisk},
                                  std::pair{&saveAsButton, CommandIDs::saveDiskAs}})
        if (button == fileButton) {
            // perform shows errors and updates the title itself, so these buttons do not go
            // through runCommand.
            perform(InvocationInfo(id));
            return;
        }
    runCommand([this, button] {
        if (button == &sendButton)
            sendSystem();
        else if (button == &receiveButton)
            receiveSystem();
        else if (button == &renameButton)
            renameSelectedSystem();
        else if (button == &removeButton)
            removeSelectedSystem();
        else if (button == &upButton)
            moveSystemUp();
        else if (button == &downButton)
            moveSystemDown();
    });
}

void MainContentComponent::runCommand(const std::function<void()>& command)
{
    // Buttons, drops and System windows run through here, so that an exception ends in an error
    // box and not in JUCE's message loop. The title is updated even after a failure, since the
    // command may have changed the Disk before it threw.
    try {
        command();
    } catch (const std::exception& e) {
        dialogs.showError(displayText(e.what()));
    } catch (...) {
        dialogs.showError("Unknown exception");
    }
    updateTitle();
}

juce::String MainContentComponent::documentTitle() const
{
    juce::String title = "Tabrel";
    // juce::File wants an absolute path, so a relative one is first resolved against the working
    // directory; an absolute one comes through getChildFile unchanged. "disks/a.dssdsk" with
    // changes gives "Tabrel - a.dssdsk *".
    if (!session.path().empty())
        title += " - " + displayName(juce::File::getCurrentWorkingDirectory().getChildFile(toJuceString(session.path())).getFileName());
    if (session.modified())
        title += " *";
    return title;
}

void MainContentComponent::updateTitle()
{
    const juce::String title = documentTitle();
    // Callers may ask for an update freely: the owner is told only when the text differs from the
    // last one. It is stored first, so a nested call with the same title ends here.
    if (title == shownTitle)
        return;
    shownTitle = title;
    if (onTitleChanged)
        onTitleChanged(title);
}

namespace {

// A folder dropped on the window is added to the Disk (Add to Disk...); a file opens.
bool isFolderDrop(const juce::StringArray& files)
{
    // Just one folder counts. Two folders together are no folder drop, and the single-file test
    // refuses them as well.
    return files.size() == 1 && juce::File(files[0]).isDirectory();
}

} // namespace

bool MainContentComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (isFolderDrop(files))
        return true;
    if (files.size() != 1)
        return false;
    const juce::String extension = juce::File(files[0]).getFileExtension();
    // Case is ignored, so "A.DS1" is accepted like "a.ds1".
    return extension.equalsIgnoreCase(".dssdsk") || extension.equalsIgnoreCase(".ds1");
}

void MainContentComponent::noteDrag(const juce::StringArray& files)
{
    // A path is noted only for a single acceptable file over a window blocked by a dialog.
    // Anything else passes an empty string, which clears an earlier note. Folders are left out
    // because they are never kept for later.
    const bool blocked = isCurrentlyBlockedByAnotherModalComponent() && isInterestedInFileDrag(files) && !isFolderDrop(files);
    deferredOpen.draggedOverBlockedWindow(blocked ? files[0] : juce::String());
}

void MainContentComponent::fileDragEnter(const juce::StringArray& files, int, int)
{
    noteDrag(files);
}

void MainContentComponent::fileDragMove(const juce::StringArray& files, int, int)
{
    noteDrag(files);
}

void MainContentComponent::fileDragExit(const juce::StringArray&)
{
    deferredOpen.draggedOverBlockedWindow({});
}

void MainContentComponent::filesDropped(const juce::StringArray& files, int, int)
{
    // The drop has arrived, so the note of the drag is cleared before the file is handled below.
    deferredOpen.draggedOverBlockedWindow({});
    if (isFolderDrop(files)) {
        // A folder dropped during a dialog or a transfer is ignored, while a file is handed to
        // openFileWhenFree, which keeps it until the window is free.
        if (!isCurrentlyBlockedByAnotherModalComponent() && !transferRunning())
            runCommand([this, files] { addSourcesToDisk(files); });
    } else if (isInterestedInFileDrag(files)) {
        openFileWhenFree(files[0]);
    }
}

void MainContentComponent::labelTextChanged(juce::Label* label)
{
    if (label != &diskNameLabel || !session.isOpen())
        return;
    // Both names are copies: the edit below changes the Disk's name, so a reference would change
    // with it. Equal names stop here and leave no step in the undo history.
    const std::string before = session.disk().name, after = diskNameLabel.getText().toStdString();
    if (after == before)
        return;
    editDisk(DiskOperation::renameDisk(session.disk(), after), [this] {
        // This runs after an undo or redo too, when the label still shows the other name. It is
        // set without a notification, as that would come back to labelTextChanged as a new edit.
        if (session.isOpen())
            diskNameLabel.setText(displayName(session.disk().name), juce::dontSendNotification);
        afterEdit();
    });
}

void MainContentComponent::editorShown(juce::Label*, juce::TextEditor& editor)
{
    // A name typed here can have at most 64 characters.
    editor.setInputRestrictions(64, juce::String());
    // Typing replaces the name, as in any name box that opens.
    editor.selectAll();
}

bool MainContentComponent::confirmQuit(juce::Component* associatedComponent)
{
    // With no Disk open or no changes there is nothing to lose, and the program quits without a
    // question. Otherwise "No" is the default button, so the changes are lost only on a deliberate
    // "Yes".
    if (!session.isOpen() || !session.disk().modified)
        return true;
    return dialogs.askQuestion("Changes not saved!",
                               "Your current Disk has not been saved since it was last modified. Are you sure you "
                               "want to quit the program and lose your changes?",
                               "Yes", "No", associatedComponent, Dialogs::DefaultButton::second);
}

juce::ThreadWithProgressWindow* MainContentComponent::runningTask() const
{
    // A running Send is returned first, then a Receive; null means that neither exists, in step
    // with transferRunning.
    if (sendTask != nullptr)
        return sendTask.get();
    return receiveTask.get();
}

int MainContentComponent::selectedRow() const
{
    return systemList.getSelectedRow(0);
}

void MainContentComponent::showMidiSetup()
{
    runMidiSetup(*properties, midiDrivers, dialogs);
}

void MainContentComponent::showSystemWindow(int row)
{
    // Its samples are read now, from the file the Disk was opened from: a file changed since
    // is said in a message, and no window opens.
    runCommand([this, row] {
        // The row can be -1 when nothing is selected, so its sign is tested before the cast to an
        // unsigned index.
        if (session.isOpen() && row >= 0 && static_cast<std::size_t>(row) < session.disk().systems.size())
            windows->show(session.disk(), static_cast<unsigned>(row));
    });
}
