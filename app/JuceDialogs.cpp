#include "JuceDialogs.h"

bool JuceDialogs::askQuestion(const juce::String& title, const juce::String& message,
                              const juce::String& button1, const juce::String& button2,
                              juce::Component* associatedComponent)
{
    return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, title, message, button1,
                                              button2, associatedComponent, nullptr);
}

void JuceDialogs::showError(const juce::String& message)
{
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, "Error:", message, "OK", nullptr);
}

void JuceDialogs::showInfo(const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::InfoIcon, title, message, "OK", nullptr);
}

int JuceDialogs::runCustom(juce::AlertWindow& window)
{
    return window.runModalLoop();
}

std::optional<juce::File> JuceDialogs::chooseFileToOpen(const juce::String& title, const juce::File& initial,
                                                        const juce::String& patterns)
{
    juce::FileChooser chooser(title, initial, patterns, true);
    if (!chooser.browseForFileToOpen())
        return std::nullopt;
    return chooser.getResult();
}

std::optional<juce::File> JuceDialogs::chooseFileToSave(const juce::String& title, const juce::File& initial,
                                                        const juce::String& patterns, bool nativeDialog)
{
    juce::FileChooser chooser(title, initial, patterns, nativeDialog);
    if (!chooser.browseForFileToSave(true))
        return std::nullopt;
    return chooser.getResult();
}
