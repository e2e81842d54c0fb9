// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Disk view's list of Systems: the framework's list box, with the keyboard focus's outline
// drawn inside its own while it has the keys, in the colour the buttons draw theirs.
class FocusOutlineListBox : public juce::ListBox {
public:
    void paintOverChildren(juce::Graphics& g) override
    {
        juce::ListBox::paintOverChildren(g);
        if (hasKeyboardFocus(true)) {
            g.setColour(juce::Colour(0xFF1E5AA8));
            g.drawRect(getLocalBounds(), 2);
        }
    }
    void focusGained(FocusChangeType) override { repaint(); }
    void focusLost(FocusChangeType) override { repaint(); }
    void focusOfChildComponentChanged(FocusChangeType) override { repaint(); }
};
