#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The menus "MIDI", "Export" and "Help", made of the command manager's items so that each shows its
// command's name and key and is disabled while the command is inactive. The menus are built afresh
// each time one opens; the model does not watch the command manager.
class MainMenuBarModel : public juce::MenuBarModel {
public:
    explicit MainMenuBarModel(juce::ApplicationCommandManager* manager);

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    // Command items are performed by the command manager.
    void menuItemSelected(int, int) override {}

private:
    juce::ApplicationCommandManager* commandManager;
};
