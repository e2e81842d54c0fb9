// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabrelApplication.h"

#include "HandOverCommandLine.h"
#include "MainContentComponent.h"
#include "NoDisplayMessage.h"
#include "RaiseWindow.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "XEventQueueWatch.h"
#include "ModalFocusKeeper.h"

#include "BuiltInEmulator.h"
#include "DefaultMidiDrivers.h"
#include "MidiDrivers.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// The command line as handed over: paths made absolute against this start's working directory,
// since the running instance has a working directory of its own.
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

} // namespace

#if JUCE_WINDOWS
// The framework's one instance per machine, with its lock and its broadcast, but handing over
// what handOverArguments makes of the command line: the framework's own hand-over sends the
// command line as it was typed, whose relative paths the running instance would look for in its
// own folder.
struct TabrelApplication::WindowsInstance : juce::ActionListener {
    static constexpr const char* kPrefix = "Tabrel/";
    juce::InterProcessLock lock{"juceAppLock_Tabrel"};
    bool listening = false;

    ~WindowsInstance() override
    {
        if (listening)
            juce::MessageManager::getInstance()->deregisterBroadcastListener(this);
    }
    void actionListenerCallback(const juce::String& message) override
    {
        if (message.startsWith(kPrefix))
            if (auto* application = dynamic_cast<TabrelApplication*>(juce::JUCEApplication::getInstance()))
                application->anotherInstanceStarted(message.substring(static_cast<int>(std::strlen(kPrefix))));
    }
};
#endif

TabrelApplication::TabrelApplication() = default;
TabrelApplication::~TabrelApplication() = default;

bool TabrelApplication::moreThanOneInstanceAllowed()
{
    return true;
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

#if JUCE_WINDOWS
    windowsInstance = std::make_unique<WindowsInstance>();
    if (!windowsInstance->lock.enter(0)) {
        const std::string commandLine = windowsCommandLine(handOverArguments(getCommandLineParameterArray()));
        juce::MessageManager::broadcastMessage(WindowsInstance::kPrefix + juce::String::fromUTF8(commandLine.c_str()));
        windowsInstance.reset();
        setApplicationReturnValue(0);
        quit();
        return;
    }
    juce::MessageManager::getInstance()->registerBroadcastListener(windowsInstance.get());
    windowsInstance->listening = true;
#else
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
    modalFocus = std::make_unique<ModalFocusKeeper>();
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
#if JUCE_WINDOWS
    windowsInstance = nullptr;
#endif
    mainWindow = nullptr;
    modalFocus = nullptr;
    xEvents = nullptr;
}

void TabrelApplication::anotherInstanceStarted(const juce::String& commandLine)
{
    // One string, quoted as Windows quotes a command line.
    juce::StringArray arguments;
    for (const auto& word : windowsCommandLineWords(commandLine.toStdString()))
        arguments.add(juce::String::fromUTF8(word.data(), static_cast<int>(word.size())));
    takeHandOver(arguments);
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
