// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandTable.h"

// Describes the commands to JUCE, as one list of ids and two functions that fill in the details of
// an id. The ids are split between the two functions without overlap, and each returns false for
// an id it does not handle, so a caller can try one and then the other. An id added to the list
// needs a case in one of them, or it stays without a name. Nothing is stored here: whether a
// command is active comes from the flags passed in, so the caller must ask again when they change.
juce::Array<juce::CommandID> contentCommandIds()
{
    return {CommandIDs::midiSetup, CommandIDs::exportWave, CommandIDs::exportSoundfont, CommandIDs::about,
            CommandIDs::showSystem, CommandIDs::audioSetup, CommandIDs::undo, CommandIDs::redo,
            CommandIDs::sendProgramsOnly, CommandIDs::exportSfz, CommandIDs::addToDisk, CommandIDs::exportAllSystems,
            CommandIDs::newDisk, CommandIDs::openDisk, CommandIDs::saveDisk, CommandIDs::saveDiskAs};
}

bool fillCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info, bool systemSelected, bool canUndo,
                     bool canRedo)
{
    // JUCE's command modifier is Ctrl on Linux and Windows but the Command key on macOS.
    const auto ctrl = juce::ModifierKeys::commandModifier;
    switch (id) {
    case CommandIDs::midiSetup:
        info.setInfo("Setup", "Allows you to set the input and output MIDI devices.", "MIDI", 0);
        info.addDefaultKeypress('m', ctrl);
        return true;
    case CommandIDs::exportWave:
        info.setInfo("Wave", "Exports all sounds in a system as a set of Wave files packaged in a single zip file.",
                     "Export", 0);
        info.addDefaultKeypress('w', ctrl);
        // Must follow setInfo, which overwrites the flags: called before it, the disabled flag
        // would be lost and the command would stay active.
        info.setActive(systemSelected);
        return true;
    case CommandIDs::exportSoundfont:
        info.setInfo("Soundfont",
                     "Exports all multisounds in a system as a set of Soundfont 2 files packaged in a single zip file.",
                     "Export", 0);
        info.addDefaultKeypress('s', ctrl);
        info.setActive(systemSelected);
        return true;
    case CommandIDs::exportSfz:
        info.setInfo("SFZ",
                     "Exports all multisounds in a system as SFZ files with their Wave files packaged in a single zip file.",
                     "Export", 0);
        info.setActive(systemSelected);
        return true;
    case CommandIDs::addToDisk:
        info.setInfo("Add to Disk...",
                     "Adds every System of Disk files, DSS-1 floppy sets and folders to the current Disk.", "File", 0);
        // Left active without an open Disk, because addSourcesToDisk makes a new one when there is
        // none.
        return true;
    case CommandIDs::exportAllSystems:
        info.setInfo("All Systems...", "Exports every System of the Disk as a zip file of its own into one folder.",
                     "Export", 0);
        info.setActive(systemSelected);
        return true;
    case CommandIDs::about:
        info.setInfo("About", "About Tabrel.", "Help", 0);
        info.addDefaultKeypress('a', ctrl);
        return true;
    case CommandIDs::showSystem:
        info.setInfo("Show System...", "Shows the programs, multisounds and sounds of the selected System and plays them.",
                     "System", 0);
        info.addDefaultKeypress('i', ctrl);
        info.setActive(systemSelected);
        return true;
    case CommandIDs::audioSetup:
        info.setInfo("Audio Setup...", "Chooses the audio output that the System windows play their keys on.", "System", 0);
        return true;
    case CommandIDs::undo:
        info.setInfo("Undo", "Takes back the last edit of the Disk.", "System", 0);
        info.addDefaultKeypress('z', ctrl);
        // canUndo and canRedo default to false, so a caller that leaves them out gets both
        // commands disabled.
        info.setActive(canUndo);
        return true;
    case CommandIDs::redo:
        info.setInfo("Redo", "Makes again the last edit taken back.", "System", 0);
        // Shift alone tells this key from the one for Undo.
        info.addDefaultKeypress('z', ctrl | juce::ModifierKeys::shiftModifier);
        info.setActive(canRedo);
        return true;
    case CommandIDs::sendProgramsOnly:
        info.setInfo("Send Programs Only",
                     "Sends the 32 programs of the selected System alone, when the DSS-1 holds its multisounds already.",
                     "MIDI", 0);
        info.setActive(systemSelected);
        return true;
    default:
        return false;
    }
}

// MainContentComponent::updateButtons also calls this, with a fresh info, and reads back the
// disabled flag, so a change to the rules here changes the Save and Save As buttons too.
bool fillFileCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info, bool diskOpen, bool hasFile)
{
    const auto ctrl = juce::ModifierKeys::commandModifier;
    switch (id) {
    case CommandIDs::newDisk:
        info.setInfo("New", "Create an empty Disk that you can add Systems to using the Receive button.", "File", 0);
        info.addDefaultKeypress('n', ctrl);
        return true;
    case CommandIDs::openDisk:
        info.setInfo("Open...", "Open a Disk file.", "File", 0);
        info.addDefaultKeypress('o', ctrl);
        return true;
    case CommandIDs::saveDisk:
        info.setInfo("Save", "Save the current Disk to a file.", "File", 0);
        // An open Disk without a file gives true and false: Save is disabled while Save As, which
        // needs only diskOpen, stays active.
        info.setActive(diskOpen && hasFile);
        return true;
    case CommandIDs::saveDiskAs:
        info.setInfo("Save As...", "Save the current Disk to a specific file.", "File", 0);
        info.addDefaultKeypress('s', ctrl | juce::ModifierKeys::shiftModifier);
        info.setActive(diskOpen);
        return true;
    default:
        return false;
    }
}
