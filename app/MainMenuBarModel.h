// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The menus "File" (its "Open Recent" submenu), "MIDI", "Export" and "Help". The last three are
// made of the command manager's items, so that each shows its command's name and key and is
// disabled while the command is inactive. The menus are built afresh each time one opens; the
// model does not watch the command manager.
class MainMenuBarModel : public juce::MenuBarModel {
public:
    // Menu item ids of the recent files: kRecentBase + position in the list.
    static constexpr int kRecentBase = 1000;
    static constexpr int kClearRecent = 999;

    explicit MainMenuBarModel(juce::ApplicationCommandManager* manager);

    // The recent files, newest first, and what choosing one (or clearing the list) does.
    std::function<juce::StringArray()> recentFiles;
    std::function<void(const juce::String&)> openRecent;
    std::function<void()> clearRecent;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    // Command items are performed by the command manager; the recent files here.
    void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;

private:
    juce::ApplicationCommandManager* commandManager;
};
