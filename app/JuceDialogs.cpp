#include "JuceDialogs.h"

namespace {

// Without a compositor (a bare X server, some remote desktops) the area a closed dialog covered
// is not always repainted until the next input event; ask every window to repaint once the
// dialog has gone so the user never looks at a blank window.
struct RepaintWindowsAfterwards {
    RepaintWindowsAfterwards() = default;
    RepaintWindowsAfterwards(const RepaintWindowsAfterwards&) = delete;
    RepaintWindowsAfterwards& operator=(const RepaintWindowsAfterwards&) = delete;
    ~RepaintWindowsAfterwards() { repaintAllWindows(); }
};

} // namespace

void repaintAllWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent(i))
            window->repaint();
}

bool JuceDialogs::askQuestion(const juce::String& title, const juce::String& message,
                              const juce::String& button1, const juce::String& button2,
                              juce::Component* associatedComponent)
{
    const RepaintWindowsAfterwards repaint;
    return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, title, message, button1,
                                              button2, associatedComponent, nullptr);
}

void JuceDialogs::showError(const juce::String& message)
{
    const RepaintWindowsAfterwards repaint;
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, "Error:", message, "OK", nullptr);
}

void JuceDialogs::showInfo(const juce::String& title, const juce::String& message)
{
    const RepaintWindowsAfterwards repaint;
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::InfoIcon, title, message, "OK", nullptr);
}

void JuceDialogs::showWarning(const juce::String& title, const juce::String& message)
{
    const RepaintWindowsAfterwards repaint;
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, title, message, "OK", nullptr);
}

int JuceDialogs::runCustom(juce::AlertWindow& window)
{
    const RepaintWindowsAfterwards repaint;
    return window.runModalLoop();
}

std::optional<juce::File> JuceDialogs::chooseFileToOpen(const juce::String& title, const juce::File& initial,
                                                        const juce::String& patterns)
{
    const RepaintWindowsAfterwards repaint;
    juce::FileChooser chooser(title, initial, patterns, true);
    if (!chooser.browseForFileToOpen())
        return std::nullopt;
    return chooser.getResult();
}

std::vector<juce::File> JuceDialogs::chooseFilesToOpen(const juce::String& title, const juce::File& initial,
                                                      const juce::String& patterns)
{
    const RepaintWindowsAfterwards repaint;
    juce::FileChooser chooser(title, initial, patterns, true);
    if (!chooser.browseForMultipleFilesToOpen())
        return {};
    const juce::Array<juce::File> chosen = chooser.getResults();
    return std::vector<juce::File>(chosen.begin(), chosen.end());
}

std::optional<juce::File> JuceDialogs::chooseFileToSave(const juce::String& title, const juce::File& initial,
                                                        const juce::String& patterns, bool nativeDialog)
{
    const RepaintWindowsAfterwards repaint;
    juce::FileChooser chooser(title, initial, patterns, nativeDialog);
    if (!chooser.browseForFileToSave(true))
        return std::nullopt;
    return chooser.getResult();
}
