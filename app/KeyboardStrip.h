// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundTuning.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

// The instrument's 128 keys as a piano keyboard: 75 white keys across the width, the black keys
// shorter and narrower above them; each key coloured by the sound whose range holds it, the
// sounds' root keys marked, the Cs named below (C4 is key 60). Pressing a key with the mouse plays
// it (sliding to the next key plays that one instead) until the button is let go.
class KeyboardStrip : public juce::Component {
public:
    static constexpr int kKeys = 128;
    static constexpr int kWhiteKeys = 75;
    static constexpr int kLabelHeight = 14;

    static bool isBlack(int key);

    void setTunings(std::vector<SoundTuning> tunings);
    void setSelectedSound(int sound); // its range is drawn framed; -1 for none
    void setKeyDown(int key, bool down); // shows a key as played
    bool isKeyShownDown(int key) const { return shownDown.count(key) != 0; }

    int keyAt(juce::Point<int> p) const; // the key under p (a black key over the white), -1 outside
    // A white key's whole height, or a black key's; the white keys' parts under the black keys are
    // covered by them.
    juce::Rectangle<int> keyBounds(int key) const;

    std::function<void(int)> onKeyDown, onKeyUp;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void press(int key);
    void releasePressed();

    std::vector<SoundTuning> sounds;
    int selectedSound = -1;
    int mouseKey = -1;
    std::set<int> shownDown;
};
