// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "JuceDialogs.h"
#include "TabrelVersion.h"
#include "WindowIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Dss1Emulator;
class MidiDrivers;
class MainContentComponent;
class SingleInstance;
class XEventQueueWatch;
class ModalFocusKeeper;

// The application object: one main window per user and display; a second start on the same
// display hands its command line over to the running instance, which comes to the front.
class TabrelApplication : public juce::JUCEApplication {
public:
    class MainWindow;

    TabrelApplication();
    ~TabrelApplication() override;

    const juce::String getApplicationName() override { return "Tabrel"; }
    const juce::String getApplicationVersion() override { return TABREL_VERSION; }
    // The framework's own lock is one for the whole machine (and its Linux hand-over does nothing):
    // SingleInstance scopes it to the user and the display instead. Windows keeps the framework's
    // lock and broadcast, made here so that paths go over absolute (WindowsInstance).
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    // A hand-over on Windows (a command line quoted as Windows quotes it): as a hand-over through
    // SingleInstance.
    void anotherInstanceStarted(const juce::String& commandLine) override;
    // Ctrl+Q and the operating system's quit request: with unsaved changes, ask first.
    void systemRequestedQuit() override;

    // A later start's arguments (paths made absolute): the window comes to the front.
    void takeHandOver(const juce::StringArray& arguments);

private:
    // Opens the first argument that is not an option, as Open opens a file.
    void openFirstFileOf(const juce::StringArray& arguments);

    std::unique_ptr<SingleInstance> instance;
#if JUCE_WINDOWS
    struct WindowsInstance;
    std::unique_ptr<WindowsInstance> windowsInstance;
#endif
    std::unique_ptr<XEventQueueWatch> xEvents;
    std::unique_ptr<ModalFocusKeeper> modalFocus;
    // The program's one set of MIDI drivers (with the built-in DSS-1 emulator), alive as long as the window.
    std::unique_ptr<MidiDrivers> midiDrivers;
    JuceDialogs dialogs;
    std::unique_ptr<MainWindow> mainWindow;
};

class TabrelApplication::MainWindow : public IconDocumentWindow {
public:
    MainWindow(MidiDrivers& drivers, Dialogs& dialogs, const juce::File& settingsFile);
    ~MainWindow() override;

    void closeButtonPressed() override;
    // The window itself is given the keyboard focus when it is activated and the framework does not
    // know what inside it had the focus: on its first activation (the first paint's grab for New
    // comes before the window system has focused the window, and is lost then) and after another
    // window of the program (a System window, a dialog) had it. Keys reach nothing there: the
    // control that last had the focus in this window takes it back, New when there is none, so
    // that Tab and Return work from the start and after a switch between windows.
    void focusGained(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    // True when nothing unsaved would be lost or the user agrees to lose it.
    bool confirmQuit();
    MainContentComponent& content();

private:
    juce::Component::SafePointer<juce::Component> lastFocusedChild;
    juce::TooltipWindow tooltipWindow;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
};
