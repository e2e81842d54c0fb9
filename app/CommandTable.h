// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The content component's commands (the quit command is the application's, 0x1001).
namespace CommandIDs {
enum : juce::CommandID {
    midiSetup = 0x2000,
    exportWave = 0x2001,
    exportSoundfont = 0x2002,
    about = 0x20032, // six hexadecimal digits, not 0x2003
    showSystem = 0x2004,
    audioSetup = 0x2005,
    undo = 0x2006,
    redo = 0x2007,
    sendProgramsOnly = 0x2008,
    exportSfz = 0x2009,
    addToDisk = 0x200A,
    exportAllSystems = 0x200B,
    // The Disk commands of the File menu, which the buttons of the same names invoke.
    newDisk = 0x2010,
    openDisk = 0x2011,
    saveDisk = 0x2012,
    saveDiskAs = 0x2013,
};
} // namespace CommandIDs

// The ids, in the order getAllCommands lists them.
juce::Array<juce::CommandID> contentCommandIds();

// Fills short name, description, category, flags and the default key of one of the commands; the
// export commands, Show System and Send Programs Only are active only when systemSelected is true, Undo and Redo when
// there is an edit to undo or redo. Returns false (leaving the info untouched) for any other id.
bool fillCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info, bool systemSelected,
                     bool canUndo = false, bool canRedo = false);

// The File menu's Disk commands: New (Ctrl+N) and Open (Ctrl+O) always active, Save when the Disk
// has a file (no key: Ctrl+S is the Soundfont export), Save As (Ctrl+Shift+S) when a Disk is open.
// Returns false (leaving the info untouched) for any other id.
bool fillFileCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info, bool diskOpen, bool hasFile);
