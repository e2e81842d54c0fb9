#include "MainMenuBarModel.h"

#include "CommandTable.h"

MainMenuBarModel::MainMenuBarModel(juce::ApplicationCommandManager* manager) : commandManager(manager) {}

juce::StringArray MainMenuBarModel::getMenuBarNames()
{
    return {"MIDI", "Export", "System", "Help"};
}

juce::PopupMenu MainMenuBarModel::getMenuForIndex(int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    switch (topLevelMenuIndex) {
    case 0:
        menu.addCommandItem(commandManager, CommandIDs::midiSetup);
        break;
    case 1:
        menu.addCommandItem(commandManager, CommandIDs::exportWave);
        menu.addCommandItem(commandManager, CommandIDs::exportSoundfont);
        break;
    case 2:
        menu.addCommandItem(commandManager, CommandIDs::showSystem);
        menu.addCommandItem(commandManager, CommandIDs::audioSetup);
        break;
    case 3:
        menu.addCommandItem(commandManager, CommandIDs::about);
        break;
    default:
        break;
    }
    return menu;
}
