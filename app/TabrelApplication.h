#pragma once

#include "JuceDialogs.h"
#include "TabrelVersion.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Dss1Emulator;
class MidiDrivers;
class MainContentComponent;

// The application object: one main window; a second start hands over to the running instance.
class TabrelApplication : public juce::JUCEApplication {
public:
    class MainWindow;

    TabrelApplication();
    ~TabrelApplication() override;

    const juce::String getApplicationName() override { return "Tabrel"; }
    const juce::String getApplicationVersion() override { return TABREL_VERSION; }
    bool moreThanOneInstanceAllowed() override { return false; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String&) override {}
    // Ctrl+Q and the operating system's quit request: with unsaved changes, ask first.
    void systemRequestedQuit() override;

private:
    // The program's one set of MIDI drivers (with the built-in DSS-1 emulator), alive as long as the window.
    std::unique_ptr<MidiDrivers> midiDrivers;
    JuceDialogs dialogs;
    std::unique_ptr<MainWindow> mainWindow;
};

class TabrelApplication::MainWindow : public juce::DocumentWindow {
public:
    MainWindow(MidiDrivers& drivers, Dialogs& dialogs, const juce::File& settingsFile);
    ~MainWindow() override;

    void closeButtonPressed() override;
    // True when nothing unsaved would be lost or the user agrees to lose it.
    bool confirmQuit();
    MainContentComponent& content();

private:
    juce::TooltipWindow tooltipWindow;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
};
