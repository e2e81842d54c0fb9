// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainMenuBarModel.h"

#include "CommandTable.h"
#include "Utf8.h"

// Builds each menu on request and carries out choices from the recent-files submenu. Entries
// outside that submenu are command manager items, which this model only places. The submenu's
// items carry a position in the list that the recentFiles callback returns, and that callback is
// asked once when the menu is built and again when an item is chosen. An unset callback counts as
// an empty list or as nothing to do.
MainMenuBarModel::MainMenuBarModel(juce::ApplicationCommandManager* manager) : commandManager(manager) {}

juce::StringArray MainMenuBarModel::getMenuBarNames()
{
    // A name's position here is the index getMenuForIndex switches on, so "Export" at 2 must stay
    // matched with case 2.
    return {"File", "MIDI", "Export", "System", "Help"};
}

juce::PopupMenu MainMenuBarModel::getMenuForIndex(int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    switch (topLevelMenuIndex) {
    case 0: {
        juce::PopupMenu recent;
        const juce::StringArray files = recentFiles ? recentFiles() : juce::StringArray();
        for (int i = 0; i < files.size(); ++i)
            recent.addItem(kRecentBase + i, displayName(juce::File(files[i]).getFileName()) + "   ("
                                                 + displayName(juce::File(files[i]).getParentDirectory().getFullPathName()) + ")");
        if (!files.isEmpty()) {
            recent.addSeparator();
            recent.addItem(kClearRecent, "Clear Recent Files");
        }
        menu.addCommandItem(commandManager, CommandIDs::newDisk);
        menu.addCommandItem(commandManager, CommandIDs::openDisk);
        // With no recent files the submenu is still listed but disabled, so the File menu keeps
        // its layout.
        menu.addSubMenu("Open Recent", recent, !files.isEmpty());
        menu.addCommandItem(commandManager, CommandIDs::addToDisk);
        menu.addSeparator();
        menu.addCommandItem(commandManager, CommandIDs::saveDisk);
        menu.addCommandItem(commandManager, CommandIDs::saveDiskAs);
        menu.addSeparator();
        menu.addCommandItem(commandManager, juce::StandardApplicationCommandIDs::quit);
        break;
    }
    case 1:
        menu.addCommandItem(commandManager, CommandIDs::midiSetup);
        menu.addCommandItem(commandManager, CommandIDs::sendProgramsOnly);
        break;
    case 2:
        menu.addCommandItem(commandManager, CommandIDs::exportWave);
        menu.addCommandItem(commandManager, CommandIDs::exportSoundfont);
        menu.addCommandItem(commandManager, CommandIDs::exportSfz);
        menu.addCommandItem(commandManager, CommandIDs::exportAllSystems);
        break;
    case 3:
        menu.addCommandItem(commandManager, CommandIDs::showSystem);
        menu.addCommandItem(commandManager, CommandIDs::audioSetup);
        menu.addSeparator();
        menu.addCommandItem(commandManager, CommandIDs::undo);
        menu.addCommandItem(commandManager, CommandIDs::redo);
        break;
    case 4:
        menu.addCommandItem(commandManager, CommandIDs::about);
        break;
    default:
        break;
    }
    return menu;
}

void MainMenuBarModel::menuItemSelected(int menuItemID, int)
{
    if (menuItemID == kClearRecent) {
        if (clearRecent)
            clearRecent();
        return;
    }
    // The id holds a position, not a path, so the list is fetched again: 1002 opens files[2] of
    // the list as it is now.
    const juce::StringArray files = recentFiles ? recentFiles() : juce::StringArray();
    const int index = menuItemID - kRecentBase;
    // With three files, ids 1000 to 1002 pass; any other id falls outside the range and is
    // ignored.
    if (index >= 0 && index < files.size() && openRecent)
        openRecent(files[index]);
}
