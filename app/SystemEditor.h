// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioImport.h"
#include "DiskEdit.h"
#include "DiskOperation.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

class Dialogs;
class DiskSession;

// The System window's edits of the open Disk: a new multisound from audio files, a multisound
// copied to another System or removed, the multisound a program's oscillator plays. Each goes
// through the undo manager, so that it can be undone and redone (Ctrl+Z, Ctrl+Shift+Z), marks the
// Disk modified and ends with `changed`, where the owner brings its views up to date. What fails is
// shown in the error box and changes nothing. Systems and programs are given by position.
class SystemEditor {
public:
    SystemEditor(DiskSession& session, juce::UndoManager& undoManager, Dialogs& dialogs, juce::PropertySet& settings);

    std::function<void()> changed;

    // "Import Audio...": chooses the files (one sound each), asks for a root key when a file names
    // none, shows the plan with the rate that fits and a name to confirm, and adds the multisound
    // to the System's list. A SoundFont or an SFZ file, chosen alone, makes the multisound of its
    // zones (a SoundFont of several presets asks which first). Returns its list position, or -1
    // when nothing was added.
    int importAudio(unsigned system);
    // "Copy to System...": the multisound joins the list of another System, chosen in a dialog.
    bool copyToOtherSystem(unsigned system, const std::string& multisound);
    // "Remove": the multisound leaves the System's list (refused while a program plays it).
    bool removeMultisound(unsigned system, const std::string& multisound);
    // A program row's oscillator (1 or 2): chooses in a dialog the multisound it plays, from the
    // System's list or from the rest of the Disk.
    bool chooseOscillator(unsigned system, unsigned program, int oscillator);

    bool undo();
    bool redo();

    // The operation that `make` makes, through the undo manager; false (the error shown) when
    // making or applying it throws.
    bool apply(const std::function<DiskOperation()>& make);
    // One change through the undo manager under that description.
    bool apply(const juce::String& description, DiskEdit::Change change);

private:
    int importInstrument(unsigned system, const juce::File& file);
    // The plan with the rate that fits and the name to confirm, then the build behind a progress
    // window and the edit that adds the multisound.
    int planAndAdd(AudioImport& import, const std::string& proposedName);

    DiskSession& session;
    juce::UndoManager& undoManager;
    Dialogs& dialogs;
    juce::PropertySet& settings;
};

// The name offered for a multisound made of these files: what their names have in common (else
// the first's), without the characters a DSS-1 name cannot hold, cut to 8 characters.
std::string proposedMultisoundName(const juce::StringArray& fileStems);
