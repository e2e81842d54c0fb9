// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The loop's seam, enlarged: the last words of the loop followed by its first words, as the
// instrument plays them when the loop comes round, one dot a word joined by lines and scaled to
// the loudest word shown. A seamless loop runs on smoothly across the line in the middle; a click
// shows as a jump there.
class LoopSeamView : public juce::Component {
public:
    static constexpr int kWords = 24; // shown on each side of the seam (fewer for a shorter loop)

    // The sound's samples (full scale +-1) and its loop [loopStart, loopEnd); no loop when equal.
    void setLoop(const std::vector<float>& samples, std::size_t loopStart, std::size_t loopEnd, bool loopPlays);
    void clear();

    // The words shown: the loop's last ones, then from seam() on its first ones.
    const std::vector<float>& words() const { return shown; }
    std::size_t seam() const { return seamAt; }

    void paint(juce::Graphics& g) override;

private:
    std::vector<float> shown;
    std::size_t seamAt = 0;
    bool plays = false;
};
