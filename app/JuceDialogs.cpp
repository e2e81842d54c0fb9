// SPDX-License-Identifier: GPL-3.0-or-later
#include "JuceDialogs.h"

namespace {

// Every dialog gives the keyboard back to the window that opened it when it closes. JUCE gives its
// own focus back, but the X server's stays with the dialog's window until it goes, and then, without
// a window manager to pick another, with the root window, where typing goes nowhere until the user
// clicks the window: the opener's window asks for the server's focus itself.
struct FocusBackAfterwards {
    FocusBackAfterwards() = default;
    FocusBackAfterwards(const FocusBackAfterwards&) = delete;
    FocusBackAfterwards& operator=(const FocusBackAfterwards&) = delete;
    ~FocusBackAfterwards()
    {
        juce::Component* target = last != nullptr && last->isShowing() ? last.getComponent() : window.getComponent();
        if (target == nullptr || !target->isShowing() || target->isCurrentlyBlockedByAnotherModalComponent())
            return;
        if (auto* peer = target->getPeer())
            peer->grabFocus();
        target->grabKeyboardFocus();
    }
    juce::Component::SafePointer<juce::Component> last{juce::Component::getCurrentlyFocusedComponent()};
    juce::Component::SafePointer<juce::Component> window{juce::TopLevelWindow::getActiveTopLevelWindow()};
};

// The first text box of a dialog takes the typing. An AlertWindow hands the keyboard to whatever its
// focus order puts first, which is its first button; a box focused by a call made once the dialog
// shows loses it again when a window manager focuses the dialog's window a moment later (JUCE then
// focuses the default again). Put first in the order, the box is the default, so it has the keys
// whenever the window gets them, with its text selected so that typing replaces it.
void textBoxFirst(juce::AlertWindow& window)
{
    for (auto* child : window.getChildren())
        if (auto* box = dynamic_cast<juce::TextEditor*>(child); box != nullptr && !box->isReadOnly()) {
            box->setExplicitFocusOrder(1);
            box->setSelectAllWhenFocused(true);
            return;
        }
}

// JUCE's own file browser hands the keyboard focus to its window, where typing goes nowhere: a
// user who opens Save As and types a name sees nothing happen. Here the file-name box takes the
// focus whenever the window itself would, so when the dialog opens (once the window manager has
// focused it, which a call made straight after showing it would miss); its text is selected then,
// so typing replaces the proposed name and Return chooses the file.
class NameBoxFirstChooser : public juce::FileChooserDialogBox {
public:
    NameBoxFirstChooser(const juce::String& title, juce::FileBrowserComponent& browser, bool warnAboutOverwriting)
        : juce::FileChooserDialogBox(title, juce::String(), browser, warnAboutOverwriting,
                                     browser.findColour(juce::AlertWindow::backgroundColourId), nullptr),
          browser(browser)
    {
        // The name box keeps Escape for itself, so Cancel's key did nothing while it had the typing.
        if (auto* nameBox = findNameBox())
            nameBox->onEscapeKey = [this] { exitModalState(0); };
    }

    void focusGained(FocusChangeType) override
    {
        if (auto* nameBox = findNameBox())
            nameBox->grabKeyboardFocus();
    }

private:
    // The browser's one text editor of its own is its file-name box (the folder box above it is a
    // combo box).
    juce::TextEditor* findNameBox() const
    {
        for (auto* child : browser.getChildren())
            if (auto* nameBox = dynamic_cast<juce::TextEditor*>(child); nameBox != nullptr && !nameBox->isReadOnly())
                return nameBox;
        return nullptr;
    }

    juce::FileBrowserComponent& browser;
};

// Where the system has no file dialog of its own (Linux without zenity or kdialog), or JUCE's
// browser is asked for, the chooser is ours; otherwise the system's, which puts the typing in its
// name box by itself.
std::optional<juce::File> chooseFile(const juce::String& title, const juce::File& initial,
                                     const juce::String& patterns, bool saving, bool nativeDialog)
{
    const FocusBackAfterwards focusBack;
    if (nativeDialog && juce::FileChooser::isPlatformDialogAvailable()) {
        juce::FileChooser chooser(title, initial, patterns, true);
        if (!(saving ? chooser.browseForFileToSave(true) : chooser.browseForFileToOpen()))
            return std::nullopt;
        return chooser.getResult();
    }

    const int flags = juce::FileBrowserComponent::canSelectFiles |
                      (saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                              : juce::FileBrowserComponent::openMode);
    juce::WildcardFileFilter filter(patterns, juce::String(), juce::String());
    juce::FileBrowserComponent browser(flags, initial, &filter, nullptr);
    NameBoxFirstChooser dialog(title, browser, saving);
    if (!dialog.show())
        return std::nullopt;
    return browser.getSelectedFile(0);
}

} // namespace

bool JuceDialogs::askQuestion(const juce::String& title, const juce::String& message,
                              const juce::String& button1, const juce::String& button2,
                              juce::Component* associatedComponent, DefaultButton defaultButton)
{
    const FocusBackAfterwards focusBack;
    if (defaultButton == DefaultButton::first)
        return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, title, message, button1,
                                                  button2, associatedComponent, nullptr);

    // The same box with the keys turned round: Return and Escape press the second button, and the
    // keyboard focus starts on it (a focused button takes Return for itself). Each button keeps
    // its initial letter, the first's winning when both start alike, as in JUCE's own box.
    juce::AlertWindow box(title, message, juce::MessageBoxIconType::QuestionIcon, associatedComponent);
    const juce::KeyPress letter1(static_cast<int>(juce::CharacterFunctions::toLowerCase(button1[0])), 0, 0);
    const juce::KeyPress letter2(static_cast<int>(juce::CharacterFunctions::toLowerCase(button2[0])), 0, 0);
    box.addButton(button1, 1, letter1);
    box.addButton(button2, 0, juce::KeyPress(juce::KeyPress::returnKey), juce::KeyPress(juce::KeyPress::escapeKey));
    std::vector<juce::TextButton*> buttons; // the box's only buttons, in the order added
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            buttons.push_back(button);
    if (buttons.size() == 2) {
        buttons[1]->setExplicitFocusOrder(1);
        buttons[0]->setExplicitFocusOrder(2);
        if (letter2 != letter1)
            buttons[1]->addShortcut(letter2);
    }
    return box.runModalLoop() == 1;
}

void JuceDialogs::showError(const juce::String& message)
{
    const FocusBackAfterwards focusBack;
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, "Error:", message, "OK", nullptr);
}

void JuceDialogs::showInfo(const juce::String& title, const juce::String& message)
{
    const FocusBackAfterwards focusBack;
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::InfoIcon, title, message, "OK", nullptr);
}

void JuceDialogs::showWarning(const juce::String& title, const juce::String& message)
{
    const FocusBackAfterwards focusBack;
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, title, message, "OK", nullptr);
}

int JuceDialogs::runCustom(juce::AlertWindow& window)
{
    const FocusBackAfterwards focusBack;
    textBoxFirst(window);
    return window.runModalLoop();
}

std::optional<juce::File> JuceDialogs::chooseFileToOpen(const juce::String& title, const juce::File& initial,
                                                        const juce::String& patterns)
{
    return chooseFile(title, initial, patterns, false, true);
}

std::vector<juce::File> JuceDialogs::chooseFilesToOpen(const juce::String& title, const juce::File& initial,
                                                      const juce::String& patterns, bool foldersToo)
{
    const FocusBackAfterwards focusBack;
    juce::FileChooser chooser(title, initial, patterns, true);
    if (!(foldersToo ? chooser.browseForMultipleFilesOrDirectories() : chooser.browseForMultipleFilesToOpen()))
        return {};
    const juce::Array<juce::File> chosen = chooser.getResults();
    return std::vector<juce::File>(chosen.begin(), chosen.end());
}

std::optional<juce::File> JuceDialogs::chooseFileToSave(const juce::String& title, const juce::File& initial,
                                                        const juce::String& patterns, bool nativeDialog)
{
    return chooseFile(title, initial, patterns, true, nativeDialog);
}

std::optional<juce::File> JuceDialogs::chooseFolder(const juce::String& title, const juce::File& initial)
{
    juce::FileChooser chooser(title, initial, juce::String(), true);
    if (!chooser.browseForDirectory())
        return std::nullopt;
    return chooser.getResult();
}
