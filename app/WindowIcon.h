// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's icon (the packaging's SVG, built into the binary), drawn at size x size pixels.
juce::Image programIcon(int size);

// Gives the window's desktop peer the program's icon (on X11 its _NET_WM_ICON), which the window
// manager shows in the title bar, the task bar and the window switcher.
void showProgramIcon(juce::ComponentPeer& peer);

// A document window that shows the program's icon on every peer it is given: the one its
// constructor makes and those made anew later (a change of title bar or style recreates it).
class IconDocumentWindow : public juce::DocumentWindow {
public:
    IconDocumentWindow(const juce::String& name, juce::Colour background, int requiredButtons);

protected:
    juce::ComponentPeer* createNewPeer(int styleFlags, void* nativeWindowToAttachTo) override;
};
