// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>

// Where a resizable window opens: wholly inside the usable area of its screen, at its preferred
// size or the size it was last left at, no smaller than its minimum where the screen has room for
// that, and never exactly on top of the window of its kind that opened before it. Desktop
// coordinates (the framework's logical pixels), frame included.
struct WindowPlacement {
    juce::Rectangle<int> area;                   // the screen's usable area
    juce::Point<int> preferredSize, minimumSize; // the window's, frame included
    std::optional<juce::Rectangle<int>> remembered; // where it was last left
    std::optional<juce::Rectangle<int>> previous;   // the last one of its kind still open

    // How far a window opens from the one before it, right and down.
    static constexpr int kCascade = 32;

    juce::Rectangle<int> bounds() const;
};

// The smallest size that the window may take on this area: its minimum, or the area where that is
// smaller.
juce::Point<int> fittedMinimum(juce::Point<int> minimumSize, juce::Rectangle<int> area);

// A window's bounds as the settings store keeps them ("x y width height"), and back; nothing for
// text that is not four numbers with a positive size.
std::string boundsText(juce::Rectangle<int> bounds);
std::optional<juce::Rectangle<int>> boundsFromText(const std::string& text);
