// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"
#include "FakeAuditionOutput.h"
#include "MainContentComponent.h"

#include "DefaultMidiDrivers.h"
#include "Disk.h"
#include "Dss1Emulator.h"
#include "EmulatorMidiDriver.h"
#include "MidiDrivers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Answers the program's dialogs from a script and records what was asked. A dialog that the
// script did not expect fails the test (and is answered with Cancel).
class ScriptedDialogs : public Dialogs {
public:
    struct Question {
        juce::String title, message, button1, button2;
        DefaultButton defaultButton = DefaultButton::first;
    };
    struct FileRequest {
        juce::String title;
        juce::File initial;
        juce::String patterns;
        bool save = false;
        bool nativeDialog = false;
    };

    std::deque<bool> answers;
    std::deque<std::optional<juce::File>> files;
    std::deque<std::vector<juce::File>> fileLists; // answers to chooseFilesToOpen
    std::deque<std::function<int(juce::AlertWindow&)>> customAnswers;

    std::vector<Question> questions;
    std::vector<juce::String> errors;
    std::vector<Question> infos; // title and message
    std::vector<Question> warnings; // title and message
    std::vector<juce::String> customTitles;
    std::vector<FileRequest> fileRequests;

    bool askQuestion(const juce::String& title, const juce::String& message, const juce::String& button1,
                     const juce::String& button2, juce::Component*, DefaultButton defaultButton) override;
    void showError(const juce::String& message) override { errors.push_back(message); }
    void showInfo(const juce::String& title, const juce::String& message) override;
    void showWarning(const juce::String& title, const juce::String& message) override
    {
        warnings.push_back({title, message, "OK", {}});
    }
    int runCustom(juce::AlertWindow& window) override;
    std::optional<juce::File> chooseFileToOpen(const juce::String& title, const juce::File& initial,
                                               const juce::String& patterns) override;
    std::vector<juce::File> chooseFilesToOpen(const juce::String& title, const juce::File& initial,
                                              const juce::String& patterns, bool foldersToo = false) override;
    std::optional<juce::File> chooseFileToSave(const juce::String& title, const juce::File& initial,
                                               const juce::String& patterns, bool nativeDialog) override;
    // Answered from files, as the file choosers are.
    std::optional<juce::File> chooseFolder(const juce::String& title, const juce::File& initial) override
    {
        return nextFile({title, initial, {}, true, true});
    }

private:
    std::optional<juce::File> nextFile(FileRequest request);
};

// Runs the message loop until the condition holds or the time is up; returns the condition.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000);
void pump(int ms = 20);

// A new, empty directory of its own under the system's temporary directory.
juce::File uniqueTempDirectory(const char* prefix);

// A System with multisounds, as the built-in emulator's demo memory holds it.
SystemImage demoImage(const std::string& name);

// The real content component over the built-in emulator, a scripted dialog seam and a settings
// file in a temporary folder.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // (Re)creates the content component over the same settings file, as a restart of the program would.
    void makeContent();

    // A click on the real button, delivered through the message loop as a mouse click would be.
    void click(juce::Button& button);
    // Chooses the built-in emulator as MIDI input and output.
    void useEmulator();
    // New (answering OK), then one Receive per name handed in; each waits for its task to end.
    void newDisk();
    void receive();
    void waitForTransfer();
    // A Disk file written by the real Disk::save with Systems of these names (demo content).
    juce::File writeDiskFile(const juce::String& fileName, const std::vector<std::string>& systemNames,
                             const std::string& diskName = "Saved Disk");
    // Open of that file, answered through the dialogs.
    void open(const juce::File& file);

    const Disk& disk() const { return *content->currentDisk(); }
    // The real controls, found by their component ids (the content's member names).
    juce::Button& button(const char* id) const { return widget<juce::Button>(id); }
    juce::Label& label(const char* id) const { return widget<juce::Label>(id); }
    juce::ListBox& list() const { return widget<juce::ListBox>("systemList"); }
    template <typename T>
    T& widget(const char* id) const
    {
        auto* found = dynamic_cast<T*>(content->findChildWithID(id));
        if (found == nullptr) {
            ADD_FAILURE() << "no control " << id;
            std::abort();
        }
        return *found;
    }
    std::vector<std::string> listedNames();
    juce::String setting(const char* key) { return content->settings().getValue(key); }

    juce::File dir;
    std::shared_ptr<Dss1Emulator> emulator;
    std::unique_ptr<MidiDrivers> drivers;
    ScriptedDialogs dialogs;
    FakeAuditionOutput audio;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<MainContentComponent> content;
};
