// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabrelApplication.h"

#include "MainContentComponent.h"
#include "NoDisplayMessage.h"
#include "RaiseWindow.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "XEventQueueWatch.h"

#include "BuiltInEmulator.h"
#include "DefaultMidiDrivers.h"
#include "MidiDrivers.h"

#include <cstdlib>
#include <iostream>

namespace {

#if !JUCE_WINDOWS
// The command line as handed over: paths made absolute against this start's working directory,
// since the running instance has a working directory of its own. (Windows hands over through the
// framework's own single-instance mechanism.)
std::vector<std::string> handOverArguments(const juce::StringArray& parameters)
{
    std::vector<std::string> arguments;
    for (const auto& parameter : parameters) {
        if (parameter.startsWith("-") || parameter.isEmpty())
            arguments.push_back(parameter.toStdString());
        else
            arguments.push_back(juce::File::getCurrentWorkingDirectory().getChildFile(parameter).getFullPathName().toStdString());
    }
    return arguments;
}
#endif

} // namespace

TabrelApplication::TabrelApplication() = default;
TabrelApplication::~TabrelApplication() = default;

bool TabrelApplication::moreThanOneInstanceAllowed()
{
#if JUCE_WINDOWS
    return false;
#else
    return true;
#endif
}

void TabrelApplication::initialise(const juce::String&)
{
    // Without a window system the framework finds no display; a window made now would crash.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty()) {
        std::cerr << noDisplayMessage(std::getenv("DISPLAY"), "/tmp/.X11-unix") << std::flush;
        setApplicationReturnValue(1);
        quit();
        return;
    }

#if !JUCE_WINDOWS
    instance = std::make_unique<SingleInstance>(SingleInstance::defaultFolder(),
                                                SingleInstance::displayKey(std::getenv("DISPLAY")));
    const auto role = instance->claim(handOverArguments(getCommandLineParameterArray()));
    if (role == SingleInstance::Role::handedOver) {
        instance.reset();
        setApplicationReturnValue(0);
        quit();
        return;
    }
    if (role == SingleInstance::Role::alone)
        std::cerr << "Tabrel: another Tabrel on this display does not answer; starting a window of its own."
                  << std::endl;
#endif

    xEvents = std::make_unique<XEventQueueWatch>();
    if (midiDrivers == nullptr)
        midiDrivers = makeDefaultMidiDrivers(builtInEmulatorBackend());
    mainWindow = std::make_unique<MainWindow>(*midiDrivers, dialogs, defaultSettingsFile(tabrelPropertiesOptions()));

    // A file given on the command line (a file manager's "Open with", the desktop entry) opens as
    // Open opens it, once the window is up.
    const juce::StringArray parameters = getCommandLineParameterArray();
    juce::MessageManager::callAsync([this, parameters] { openFirstFileOf(parameters); });

    if (instance != nullptr)
        instance->listen([](std::vector<std::string> arguments) {
            juce::StringArray parameters;
            for (const auto& argument : arguments)
                parameters.add(juce::String::fromUTF8(argument.data(), static_cast<int>(argument.size())));
            // The listener's thread touches nothing of the program: the message thread takes over.
            juce::MessageManager::callAsync([parameters] {
                if (auto* application = dynamic_cast<TabrelApplication*>(juce::JUCEApplication::getInstance()))
                    application->takeHandOver(parameters);
            });
        });
}

void TabrelApplication::shutdown()
{
    // Later starts stop handing over before the window goes.
    instance = nullptr;
    mainWindow = nullptr;
    xEvents = nullptr;
}

void TabrelApplication::anotherInstanceStarted(const juce::String& commandLine)
{
    takeHandOver(juce::StringArray::fromTokens(commandLine, true));
}

void TabrelApplication::takeHandOver(const juce::StringArray& arguments)
{
    if (mainWindow == nullptr)
        return;
    if (mainWindow->isMinimised())
        mainWindow->setMinimised(false);
    mainWindow->toFront(true);
    raiseNativeWindow(mainWindow->getWindowHandle());
    // An open dialog stays above the window it belongs to.
    if (auto* modal = juce::Component::getCurrentlyModalComponent()) {
        modal->toFront(true);
        raiseNativeWindow(modal->getWindowHandle());
    }
    openFirstFileOf(arguments);
}

void TabrelApplication::openFirstFileOf(const juce::StringArray& arguments)
{
    if (mainWindow == nullptr)
        return;
    for (const auto& argument : arguments)
        if (argument.isNotEmpty() && !argument.startsWith("-")) {
            // While a dialog or a transfer is open, the file waits for it to close.
            mainWindow->content().openFileWhenFree(
                juce::File::getCurrentWorkingDirectory().getChildFile(argument).getFullPathName());
            return;
        }
}

void TabrelApplication::systemRequestedQuit()
{
    if (mainWindow == nullptr || mainWindow->confirmQuit())
        quit();
}
