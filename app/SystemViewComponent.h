// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyboardStrip.h"
#include "LoopSeamView.h"
#include "MemoryBar.h"
#include "TextTable.h"
#include "WaveformView.h"

#include "PlayableMultisound.h"
#include "System.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

class AuditionOutput;
class Dialogs;

// Everything the System window shows of one System: its 32 programs, its multisound list with the
// memory bar, the selected multisound's sounds with the keyboard strip, and the selected sound's
// waveform; keys played with the mouse or the computer keyboard are heard through the audition
// output. Works on its own copy of the System and its multisounds, which the owner replaces after
// every edit (setImage). The edits themselves (Import Audio, Copy to System, Remove, a program's
// oscillators, Undo and Redo) are handed to the owner through the callbacks below.
class SystemViewComponent : public juce::Component {
public:
    // The size it opens at where the screen has room, and the least it is laid out for (its window
    // then fits a 1024 x 600 screen). Room beyond the least goes to the tables and the waveform.
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 720;
    static constexpr int kMinWidth = 900;
    static constexpr int kMinHeight = 520;
    static constexpr int kFloorWidth = 760, kFloorHeight = 420;
    // The computer keyboard's two rows of keys: Z to M from this key (C3), Q to U an octave up.
    static constexpr int kDefaultBaseKey = 48;

    SystemViewComponent(SystemImage image, AuditionOutput& output, Dialogs& dialogs, juce::PropertySet& settings);
    ~SystemViewComponent() override;

    const SystemImage& system() const { return image; }
    void setSystemName(const std::string& name); // after a Rename in the main window
    // The System as it is after an edit; the selected multisound stays selected where it still is.
    void setImage(SystemImage image);
    // The selected multisound's name (all 8 characters), or "" when none is selected.
    std::string selectedMultisoundName() const;

    std::function<void()> onImportAudio;
    std::function<void(const std::string&)> onCopyToSystem, onRemoveMultisound;
    std::function<void(int program, int oscillator)> onChooseOscillator; // program from 0, oscillator 1 or 2
    std::function<void()> onUndo, onRedo;
    // Throws, with the user's text, when Export Sound must not write this file (one the open Disk
    // was read from, or a DSS-1 floppy system file), as the document's exports refuse them.
    std::function<void(const std::string& target)> checkExportTarget;
    // Writes Export Sound's file by the document's rules for a file written beside the Disk.
    std::function<void(const std::string& target, const std::vector<std::uint8_t>& bytes)> writeExportFile;

    void selectMultisound(int index); // -1 for none
    void selectSound(int index);
    int selectedMultisound() const { return multisound; }
    int selectedSound() const { return sound; }

    // Plays (down) and lets go (up) of a key, as the strip and the computer keys do.
    void keyDown(int key);
    void keyUp(int key);
    void allKeysUp();
    // The key a computer key plays, or -1 ('z' is the base key, 'q' the octave above).
    int keyForCharacter(juce::juce_wchar c) const;

    void exportSelectedSound();
    void updateStatus();

    // The parts, for tests and the window.
    TextTable programs, multisounds, sounds;
    MemoryBar memoryBar;
    KeyboardStrip keyboard;
    WaveformView waveform;
    LoopSeamView loopSeam;
    static constexpr int kSeamWidth = 240;
    juce::TextButton zoomInButton{"Zoom In"}, zoomOutButton{"Zoom Out"}, wholeButton{"Whole Sound"},
        exportButton{"Export Sound..."}, importButton{"Import Audio..."}, copyButton{"Copy to System..."},
        removeButton{"Remove"};
    juce::Label statusLabel, programsLabel, multisoundsLabel, soundsLabel;

    void resized() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusLost(FocusChangeType cause) override;

private:
    const Multisound* currentMultisound() const;
    void showImage();

    SystemImage image;
    AuditionOutput& output;
    Dialogs& dialogs;
    juce::PropertySet& settings;
    int multisound = -1;
    int sound = -1;
    std::shared_ptr<const PlayableMultisound> playable;
    int baseKey = kDefaultBaseKey;
    std::map<int, int> computerKeysDown; // key code -> the key it plays
};
