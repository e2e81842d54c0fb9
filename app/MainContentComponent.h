// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DeferredOpen.h"
#include "Dialogs.h"
#include "DimmingArrowButton.h"
#include "FocusOutlineListBox.h"
#include "DiskOperation.h"
#include "DiskSession.h"
#include "MainMenuBarModel.h"
#include "SystemListboxModel.h"
#include "TabrelLookAndFeel.h"
#include "TransferTasks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AuditionOutput;
class Disk;
class MidiDrivers;
class Multisound;
class SystemEditor;
class SystemWindows;
class SystemImage;

// What the content component is handed by its owner: the MIDI drivers the transfers and the MIDI
// setup dialog use, the dialogs, and the settings file to read and write.
struct ContentServices {
    MidiDrivers& midiDrivers;
    Dialogs& dialogs;
    juce::File settingsFile;
    // Where the System windows play; null: the computer's audio output through JUCE.
    AuditionOutput* auditionOutput = nullptr;
};

// The window's content: owns the current Disk, the settings store, the look and feel, the menu bar
// and the Disk view, and runs every command of the program but quit.
class MainContentComponent : public juce::Component,
                             public juce::ApplicationCommandTarget,
                             public juce::Button::Listener,
                             public juce::Label::Listener,
                             public juce::FileDragAndDropTarget {
    // Declared first so that they outlive every component below (and the menu bar its model).
    juce::ApplicationCommandManager* commandManager;
    MidiDrivers& midiDrivers;
    Dialogs& dialogs;
    TabrelLookAndFeel lookAndFeel;
    std::unique_ptr<MainMenuBarModel> menuBarModel;
    std::unique_ptr<juce::MenuBarComponent> menuBar;
    SystemListboxModel systemListModel;

public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 280;

    MainContentComponent(juce::ApplicationCommandManager* commandManager, ContentServices services);
    ~MainContentComponent() override;

    // juce::Component
    void paint(juce::Graphics& g) override;

    // The keyboard focus to New, as at the first paint.
    void focusNewButton();

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    // juce::Button::Listener: the ten Disk view buttons.
    void buttonClicked(juce::Button* button) override;

    // juce::Label::Listener: the Disk name edit.
    void labelTextChanged(juce::Label* label) override;
    void editorShown(juce::Label* label, juce::TextEditor& editor) override;

    // juce::FileDragAndDropTarget: one Disk file or floppy system file dropped on the window opens
    // as Open opens it; dropped while a dialog or a transfer is open, once it has closed. A folder
    // dropped is added to the Disk as Add to Disk... adds it (not while a dialog or a transfer is open).
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // Opens a file as Open does once the file is chosen (asking first when the Disk is modified):
    // a drop, a recent file, a file on the command line or one handed over by a second start.
    void openFile(const juce::String& path);
    // As openFile, but a file that comes while a dialog or a transfer is open is kept and opened
    // once it has closed (a drop, a hand-over by a second start).
    void openFileWhenFree(const juce::String& path) { deferredOpen.openWhenFree(path); }
    const juce::String& fileWaitingToOpen() const { return deferredOpen.pending(); }
    // "Tabrel", or "Tabrel - " and the Disk file's name, with " *" while the Disk is modified.
    juce::String documentTitle() const;
    // Called whenever documentTitle may have changed.
    std::function<void(const juce::String&)> onTitleChanged;

    // Asked before the program quits (close button, Ctrl+Q, the operating system): true when there
    // are no unsaved changes or the user agrees to lose them.
    bool confirmQuit(juce::Component* associatedComponent);

    // State for the owner and for tests.
    const Disk* currentDisk() const { return session.isOpen() ? &session.disk() : nullptr; }
    const std::string& filePath() const { return session.path(); }
    const DiskSession& diskSession() const { return session; }
    juce::PropertiesFile& settings() { return *properties; }
    const juce::PropertySet& defaults() const { return defaultSettings; }
    bool transferRunning() const { return sendTask != nullptr || receiveTask != nullptr; }
    juce::ThreadWithProgressWindow* runningTask() const;
    MainMenuBarModel& menuModel() { return *menuBarModel; }
    juce::String statusText() const { return statusLabel.getText(); }
    SystemWindows& systemWindows() { return *windows; }
    SystemEditor& systemEditor() { return *editor; }
    juce::UndoManager& undoManager() { return undo; }
    const juce::LookAndFeel_V2& tabrelLookAndFeel() const { return lookAndFeel; }

private:
    // The Disk view's components; each carries its member name as its component id, by which
    // tests and tools find the real controls.
    juce::Label hintLabel, diskNameLabel;
    juce::TextButton newButton, openButton, saveButton, saveAsButton, sendButton, receiveButton, renameButton,
        removeButton;
    DimmingArrowButton upButton{"UpButton", 0.75f, juce::Colours::black};
    DimmingArrowButton downButton{"DownButton", 0.25f, juce::Colours::black};
    FocusOutlineListBox systemList;
    // A short line under the buttons saying how the last Export or Send ended.
    juce::Label statusLabel;
    void showStatus(const juce::String& text);

    // Disk view (DiskCommands.cpp)
    void buildDiskView();
    void updateButtons();
    void showDiskName(const std::string& name);
    void refreshList();
    void newDisk();
    void openDisk();
    void openChosenFile(const juce::String& path);
    // Runs a command, showing what it throws in the error box, then brings the title up to date.
    void runCommand(const std::function<void()>& command);
    void updateTitle();
    void saveDisk();
    void saveDiskAs();
    void renameSelectedSystem();
    void removeSelectedSystem();
    void moveSystemUp();
    void moveSystemDown();
    void moveSystem(int row, int to);
    // A main-window edit of the Disk through the undo manager, so that Undo and Redo take it back
    // and do it again among the System windows' edits; `changed` follows each perform and undo.
    // A change that throws changes nothing and its error passes on.
    bool editDisk(const DiskOperation& operation, std::function<void()> changed);
    void afterSystemsMoved();
    bool confirmOverwriteOfAppended(const juce::File& file);

    // Send and Receive (TransferCommands.cpp)
    void sendSystem(bool programsOnly = false);
    void startSend(SystemImage image, SendChoices choices);
    void onBackupComplete(SystemImage image, SendChoices choices);
    void receiveSystem();
    void onSendComplete(bool cancelled);
    void onReceiveComplete(bool cancelled);

    // Menu commands
    void showMidiSetup();
    void showSystemWindow(int row);
    void exportWaveFiles();
    void exportSoundFonts();
    void exportSfzFiles();
    // Export > All Systems...: the format, then the folder; one ZIP file per System.
    void exportEverySystem();
    void exportSelectedSystem(const juce::String& title, ExportFormat format);
    // File > Add to Disk... (AddToDiskCommand.cpp): files and folders chosen, or a folder dropped,
    // and every System they hold added to the Disk, the report in one window.
    void addToDisk();
    void addSourcesToDisk(const juce::StringArray& sources);
    // After Open: what the floppy set or Disk file could not give (nothing when all was found).
    void showLoadReport(const LoadReport& report);
    // The list's first selected row, or -1.
    int selectedRow() const;

    // The defaults outlive the store that falls back on them.
    juce::PropertySet defaultSettings{false};
    juce::PropertiesFile::Options propertiesOptions;
    std::unique_ptr<juce::PropertiesFile> properties;
    // The document: the Disk, its file and every file rule.
    DiskSession session;
    std::unique_ptr<SendTask> sendTask;
    std::unique_ptr<ReceiveTask> receiveTask;
    bool listeningToDiskName = false;
    juce::String shownTitle;
    // After the settings they read, before everything they show: gone first.
    std::unique_ptr<AuditionOutput> ownedAuditionOutput;
    // The Disk's one history of edits, the main window's and the System windows', undone and redone
    // in order; it goes with its Disk (New, Open) and when a System is received.
    juce::UndoManager undo;
    std::unique_ptr<SystemEditor> editor;
    std::unique_ptr<SystemWindows> windows;
    // After an edit, an undo or a redo: the windows, the list, the buttons and the title follow.
    void afterEdit();
    // Last, so that it stops before anything the opening uses goes.
    DeferredOpen deferredOpen{[this](const juce::String& path) { openFile(path); }};
    void noteDrag(const juce::StringArray& files);

    JUCE_DECLARE_NON_COPYABLE(MainContentComponent)
};
