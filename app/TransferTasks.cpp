// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransferTasks.h"

#include "Settings.h"
#include "Utf8.h"

#include "Dss1Protocol.h"
#include "MidiIoDevice.h"
#include "TransferClock.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The progress window's text: the step under way with, once known, the time left at MIDI speed on
// a second line, and below them the last replies that were asked for again. Used on the task's
// thread only, by the progress callback and the protocol's notice; it sets only the window's
// status, which the window's timer shows.
class ProgressText {
public:
    ProgressText(juce::ThreadWithProgressWindow& window, TransferStatus& status) : window_(window), status_(status) {}

    void step(std::string text)
    {
        step_ = std::move(text);
        show();
    }
    void notice(const std::string& line)
    {
        notices_.push_back(line);
        if (notices_.size() > kShownNotices)
            notices_.erase(notices_.begin());
        show();
    }

private:
    static constexpr std::size_t kShownNotices = 3;

    void show()
    {
        std::string text = step_;
        for (const auto& line : notices_)
            text += "\n" + line;
        window_.setStatusMessage(displayText(text));
        status_.set(std::move(text));
    }

    juce::ThreadWithProgressWindow& window_;
    TransferStatus& status_;
    std::string step_;
    std::vector<std::string> notices_;
};

// The window's progress and its step text, with the time left on a second line once known.
TimedProgressCallback progressFor(juce::ThreadWithProgressWindow& window, ProgressText& text)
{
    return [&window, &text](std::string message, std::uint32_t current, std::uint32_t total, bool done,
                            const std::string& timeLeft) {
        // A step count of 0 would divide by zero: show nothing done, or all done.
        window.setProgress(total != 0 ? static_cast<double>(current) / static_cast<double>(total)
                                      : (done ? 1.0 : 0.0));
        std::string step = done ? std::string("Done") : std::move(message);
        text.step(timeLeft.empty() ? step : step + "\n" + timeLeft);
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
void runTransfer(juce::ThreadWithProgressWindow& window, TransferStatus& status, juce::PropertySet& settings,
                 MidiDrivers& drivers, const char* noAnswerMessage, std::string& errorMessage, bool& succeeded,
                 Transfer transfer)
{
    try {
        const std::string inName = settingString(settings, SettingsKeys::midiInDevice);
        const std::string outName = settingString(settings, SettingsKeys::midiOutDevice);
        const std::uint8_t channel = channelIndexFromSetting(settingString(settings, SettingsKeys::midiChannel));

        MidiIoDevice device(drivers);
        device.open(inName, outName);
        ProgressText text(window, status);
        Dss1Protocol protocol{&device, channel, [&text](const std::string& line) { text.notice(line); }};
        requireDss1OnChannel(protocol, noAnswerMessage);
        succeeded = transfer(protocol, progressFor(window, text));
    } catch (const std::exception& e) {
        errorMessage = textOf(e);
    } catch (...) {
        errorMessage = "Unknown exception";
    }
}

} // namespace

SendTask::SendTask(SystemImage systemToSend, juce::PropertySet* settingsStore, MidiDrivers& drivers,
                   std::function<void(bool)> completion, SendChoices sendChoices)
    : juce::ThreadWithProgressWindow(sendChoices.programsOnly ? "Sending Programs" : "Sending System", true, true,
                                     kCancelTimeoutMs),
      image(std::move(systemToSend)),
      settings(settingsStore),
      onComplete(std::move(completion)),
      choices(std::move(sendChoices)),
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
    runTransfer(*this, status, *settings, midiDrivers, kSendNoAnswerMessage, errorMessage, succeeded,
                [this](Dss1Protocol& protocol, const TimedProgressCallback& progress) {
                    const SendOutcome outcome = sendAsChosenTimed(image, protocol, choices, progress);
                    note = outcome.note;
                    return outcome.completed;
                });
    // Once the devices have closed: what the instrument could not keep of it (the built-in
    // emulator's memory file could not be written) fails the Send.
    if (auto loss = midiDrivers.takeLoss(); loss && errorMessage.empty()) {
        succeeded = false;
        errorMessage = *loss;
    }
}

void SendTask::threadComplete(bool userPressedCancel)
{
    // onComplete may destroy this task: call a copy that outlives it.
    auto completion = onComplete;
    if (completion)
        completion(userPressedCancel);
}

ReceiveTask::ReceiveTask(juce::PropertySet* settingsStore, MidiDrivers& drivers, std::function<void(bool)> completion,
                         const juce::String& title)
    : juce::ThreadWithProgressWindow(title, true, true, kCancelTimeoutMs),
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
    runTransfer(*this, status, *settings, midiDrivers, kReceiveNoAnswerMessage, errorMessage, succeeded,
                [this](Dss1Protocol& protocol, const TimedProgressCallback& progress) {
                    return image.receive(protocol, withTimeLeft(TransferClock::forReceive(image), progress));
                });
}

void ReceiveTask::threadComplete(bool userPressedCancel)
{
    auto completion = onComplete;
    if (completion)
        completion(userPressedCancel);
}
