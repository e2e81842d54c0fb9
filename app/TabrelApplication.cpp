#include "TabrelApplication.h"

#include "MainContentComponent.h"
#include "Settings.h"

#include "BuiltInEmulator.h"
#include "DefaultMidiDrivers.h"
#include "MidiDrivers.h"

TabrelApplication::TabrelApplication() = default;
TabrelApplication::~TabrelApplication() = default;

void TabrelApplication::initialise(const juce::String&)
{
    if (midiDrivers == nullptr)
        midiDrivers = makeDefaultMidiDrivers(builtInEmulatorBackend());
    mainWindow = std::make_unique<MainWindow>(*midiDrivers, dialogs, defaultSettingsFile(tabrelPropertiesOptions()));
}

void TabrelApplication::shutdown()
{
    mainWindow = nullptr;
}

void TabrelApplication::systemRequestedQuit()
{
    if (mainWindow == nullptr || mainWindow->confirmQuit())
        quit();
}
