// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SendChoices.h"
#include "System.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <mutex>
#include <string>

class MidiDrivers;

// The two transfers between the Disk and the DSS-1. Each runs on its own thread behind a modal
// progress window with a Cancel button; run() catches every error into errorMessage, and
// threadComplete (message thread) hands over to onComplete, which may destroy the task.

inline constexpr const char* kSendNoAnswerMessage =
    "Could not communicate with the DSS-1. Please check the MIDI connection. Make sure the DSS-1 is powered on.";
inline constexpr const char* kReceiveNoAnswerMessage =
    "Could not communicate with the DSS-1. Please check the MIDI connection. Make sure the DSS-1 is powered on";

// How long Cancel waits for the thread to stop.
inline constexpr int kCancelTimeoutMs = 10000;

// The progress window's status text as the task last set it: the step under way and, on lines
// below it, the last replies that were asked for again. The window offers no way to read it back.
class TransferStatus {
public:
    void set(std::string text)
    {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }
    std::string text() const
    {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// A Send goes as `choices` say (sendAsChosen); its window is "Sending Programs" for the programs alone.
class SendTask : public juce::ThreadWithProgressWindow {
public:
    SendTask(SystemImage systemToSend, juce::PropertySet* settingsStore, MidiDrivers& drivers,
             std::function<void(bool)> completion, SendChoices sendChoices = {});
    ~SendTask() override;

    void run() override;
    void threadComplete(bool userPressedCancel) override;

    bool succeeded = false;
    SystemImage image;
    juce::PropertySet* settings;
    std::string errorMessage;
    std::function<void(bool)> onComplete;
    SendChoices choices;
    // After a Send that was stopped: what the DSS-1 holds now (SendOutcome::note).
    std::string note;
    TransferStatus status;

private:
    MidiDrivers& midiDrivers;
};

// A Receive; also the backup that a Send begins with, then under its own window title.
class ReceiveTask : public juce::ThreadWithProgressWindow {
public:
    ReceiveTask(juce::PropertySet* settingsStore, MidiDrivers& drivers, std::function<void(bool)> completion,
                const juce::String& title = "Receiving System");
    ~ReceiveTask() override;

    void run() override;
    void threadComplete(bool userPressedCancel) override;

    SystemImage image;
    juce::PropertySet* settings;
    std::string errorMessage;
    bool succeeded = false;
    std::function<void(bool)> onComplete;
    TransferStatus status;

private:
    MidiDrivers& midiDrivers;
};
