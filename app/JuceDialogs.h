// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

// The dialogs as the user sees them: JUCE's modal alert windows and file choosers.
class JuceDialogs : public Dialogs {
public:
    // True stands for button1 and false for button2: the question before quitting passes "Yes"
    // first and "No" second, and goes ahead on true.
    bool askQuestion(const juce::String& title, const juce::String& message, const juce::String& button1,
                     const juce::String& button2, juce::Component* associatedComponent,
                     DefaultButton defaultButton) override;
    void showError(const juce::String& message) override;
    void showInfo(const juce::String& title, const juce::String& message) override;
    void showWarning(const juce::String& title, const juce::String& message) override;
    // The window comes by reference and stays the caller's, so its fields can still be read after
    // the call returns.
    int runCustom(juce::AlertWindow& window) override;
    // The result is empty when there is no chosen file, so a caller must test it before using it,
    // as with the folder and save choosers below.
    std::optional<juce::File> chooseFileToOpen(const juce::String& title, const juce::File& initial,
                                               const juce::String& patterns) override;
    std::vector<juce::File> chooseFilesToOpen(const juce::String& title, const juce::File& initial,
                                              const juce::String& patterns, bool foldersToo = false) override;
    std::optional<juce::File> chooseFolder(const juce::String& title, const juce::File& initial) override;
    std::optional<juce::File> chooseFileToSave(const juce::String& title, const juce::File& initial,
                                               const juce::String& patterns, bool nativeDialog) override;
};

