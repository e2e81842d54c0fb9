// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SoundTuning.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

// The instrument's 128 keys in a row: each key coloured by the sound whose range holds it, the
// sounds' root keys marked, the Cs named. Pressing a key with the mouse plays it (sliding to the
// next key plays that one instead) until the button is let go.
class KeyboardStrip : public juce::Component {
public:
    static constexpr int kKeys = 128;

    void setTunings(std::vector<SoundTuning> tunings);
    void setSelectedSound(int sound); // its range is drawn framed; -1 for none
    void setKeyDown(int key, bool down); // shows a key as played
    bool isKeyShownDown(int key) const { return shownDown.count(key) != 0; }

    int keyAt(int x) const; // the key under x, -1 outside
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
