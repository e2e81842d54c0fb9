// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

// Every question, message, custom dialog and file chooser of the program goes through this seam,
// so that a test can answer them without a person. The real implementation (JuceDialogs) runs
// JUCE's modal calls; every call returns when the user has answered.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Which button of a question Return presses (Escape always presses the second).
    enum class DefaultButton { first, second };
    // A question box with the question icon; true when the first button is pressed. A question
    // whose first answer destroys something makes the second the default, so that Return, pressed
    // before the question was read, keeps things as they are.
    virtual bool askQuestion(const juce::String& title, const juce::String& message,
                             const juce::String& button1, const juce::String& button2,
                             juce::Component* associatedComponent, DefaultButton defaultButton = DefaultButton::first) = 0;
    // The error box: warning icon, title "Error:", one button "OK".
    virtual void showError(const juce::String& message) = 0;
    // An information box with one button "OK".
    virtual void showInfo(const juce::String& title, const juce::String& message) = 0;
    // A box with the warning icon, a title of its own and one button "OK" (a report, not an error).
    virtual void showWarning(const juce::String& title, const juce::String& message) = 0;
    // Runs a dialog built by the caller; the result is the return value of the button pressed.
    virtual int runCustom(juce::AlertWindow& window) = 0;
    // File choosers; nullopt when the user cancels.
    virtual std::optional<juce::File> chooseFileToOpen(const juce::String& title, const juce::File& initial,
                                                       const juce::String& patterns) = 0;
    // Several files at once (Import Audio), and folders too when foldersToo (Add to Disk); empty
    // when the user cancels.
    virtual std::vector<juce::File> chooseFilesToOpen(const juce::String& title, const juce::File& initial,
                                                      const juce::String& patterns, bool foldersToo = false) = 0;
    // Warns before an existing file is overwritten. nativeDialog false asks for JUCE's own browser.
    virtual std::optional<juce::File> chooseFileToSave(const juce::String& title, const juce::File& initial,
                                                       const juce::String& patterns, bool nativeDialog) = 0;
    // A folder, existing or to be made (Export > All Systems...).
    virtual std::optional<juce::File> chooseFolder(const juce::String& title, const juce::File& initial) = 0;
};
