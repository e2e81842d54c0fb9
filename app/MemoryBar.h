// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MemoryPlan.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The instrument's 0x40000 words as one bar: a stretch per multisound, in list order and to scale,
// the free words after them, and the figures in a caption below. A System that does not fit
// fills the bar and shows the excess in red.
class MemoryBar : public juce::Component {
public:
    static constexpr int kBarHeight = 18;

    void setPlan(MemoryPlan plan);
    const MemoryPlan& plan() const { return memory; }
    void setHighlighted(int multisound); // -1 for none
    juce::String caption() const;

    void paint(juce::Graphics& g) override;

private:
    MemoryPlan memory;
    int highlighted = -1;
};
