// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransferTasks.h"

#include "Settings.h"
#include "Utf8.h"

#include "Dss1Protocol.h"
#include "MidiIoDevice.h"

#include <stdexcept>

namespace {

// Runs on the task's thread; sets only the window's progress and status, which the window's timer shows.
ProgressCallback progressFor(juce::ThreadWithProgressWindow& window)
{
    return [&window](std::string message, std::uint32_t current, std::uint32_t total, bool done) {
        // A step count of 0 would divide by zero: show nothing done, or all done.
        window.setProgress(total != 0 ? static_cast<double>(current) / static_cast<double>(total)
                                      : (done ? 1.0 : 0.0));
        window.setStatusMessage(done ? juce::String("Done") : displayText(message));
        return !window.threadShouldExit();
    };
}

std::string textOf(const std::exception& e)
{
    const char* what = e.what();
    return what != nullptr && *what != '\0' ? std::string(what) : std::string("Unknown exception");
}

// Opens the devices named in the settings and checks that a DSS-1 answers, then runs the transfer.
template <typename Transfer>
void runTransfer(juce::ThreadWithProgressWindow& window, juce::PropertySet& settings, MidiDrivers& drivers,
                 const char* noAnswerMessage, std::string& errorMessage, bool& succeeded, Transfer transfer)
{
    try {
        const std::string inName = settingString(settings, SettingsKeys::midiInDevice);
        const std::string outName = settingString(settings, SettingsKeys::midiOutDevice);
        const std::uint8_t channel = channelIndexFromSetting(settingString(settings, SettingsKeys::midiChannel));

        MidiIoDevice device(drivers);
        device.open(inName, outName);
        Dss1Protocol protocol{&device, channel};
        requireDss1OnChannel(protocol, noAnswerMessage);
        succeeded = transfer(protocol, progressFor(window));
    } catch (const std::exception& e) {
        errorMessage = textOf(e);
    } catch (...) {
        errorMessage = "Unknown exception";
    }
}

} // namespace

SendTask::SendTask(SystemImage systemToSend, juce::PropertySet* settingsStore, MidiDrivers& drivers,
                   std::function<void(bool)> completion)
    : juce::ThreadWithProgressWindow("Sending System", true, true, kCancelTimeoutMs),
      image(std::move(systemToSend)),
      settings(settingsStore),
      onComplete(std::move(completion)),
      midiDrivers(drivers)
{
}

SendTask::~SendTask()
{
    // The thread reads image and settings: stop it before they go.
    stopThread(kCancelTimeoutMs);
}

void SendTask::run()
{
    runTransfer(*this, *settings, midiDrivers, kSendNoAnswerMessage, errorMessage, succeeded,
                [this](Dss1Protocol& protocol, ProgressCallback progress) { return image.send(protocol, progress); });
}

void SendTask::threadComplete(bool userPressedCancel)
{
    // onComplete may destroy this task: call a copy that outlives it.
    auto completion = onComplete;
    if (completion)
        completion(userPressedCancel);
}

ReceiveTask::ReceiveTask(juce::PropertySet* settingsStore, MidiDrivers& drivers, std::function<void(bool)> completion)
    : juce::ThreadWithProgressWindow("Receiving System", true, true, kCancelTimeoutMs),
      settings(settingsStore),
      onComplete(std::move(completion)),
      midiDrivers(drivers)
{
    image.name = "New System";
}

ReceiveTask::~ReceiveTask()
{
    stopThread(kCancelTimeoutMs);
}

void ReceiveTask::run()
{
    runTransfer(*this, *settings, midiDrivers, kReceiveNoAnswerMessage, errorMessage, succeeded,
                [this](Dss1Protocol& protocol, ProgressCallback progress) { return image.receive(protocol, progress); });
}

void ReceiveTask::threadComplete(bool userPressedCancel)
{
    auto completion = onComplete;
    if (completion)
        completion(userPressedCancel);
}
