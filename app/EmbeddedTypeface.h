// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

// DejaVu Sans, regular or bold, made from the copy carried inside the program (read from
// fonts-dejavu-core at build time): the one typeface of every window, whatever fonts the system
// has, or none.
juce::Typeface::Ptr makeEmbeddedTypeface(bool bold);
