// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The scale that the desktop asks of programs, as GTK programs follow it: GDK_SCALE (a whole
// factor) when set, else the X resource Xft.dpi over 96. `frameworkScale` is what the framework
// found itself (the desktop's scaling factor setting, or the screen's dots per inch); the result is
// what remains to be applied on top of it, 1 when the framework already scales as much or more.
double extraDesktopScale(const juce::String& gdkScale, const juce::String& xftDpi, double frameworkScale);

// The value of Xft.dpi in the X resources of the display (empty without one).
juce::String xftDpiResource();

// Applies the extra scale to every window of the program (the framework's global scale factor).
void applyDesktopScale();
