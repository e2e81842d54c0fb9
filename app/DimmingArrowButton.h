// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Disk view's arrow buttons: the framework's arrow button, drawn faded while disabled, as
// every other button of the view is.
class DimmingArrowButton : public juce::ArrowButton {
public:
    using juce::ArrowButton::ArrowButton;

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        g.beginTransparencyLayer(isEnabled() ? 1.0f : 0.3f);
        juce::ArrowButton::paintButton(g, highlighted, down);
        g.endTransparencyLayer();
        // The keyboard focus's outline, in the colour the text buttons draw theirs.
        if (hasKeyboardFocus(false) && isEnabled()) {
            g.setColour(juce::Colour(0xFF1E5AA8));
            g.drawRect(getLocalBounds(), 2);
        }
    }
    void enablementChanged() override { repaint(); }
};
