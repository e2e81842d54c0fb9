// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Disk;

// The Systems list: one row per System of the Disk, drawn as the System's name.
class SystemListboxModel : public juce::ListBoxModel {
public:
    // Names are drawn cut to this many characters (with an ellipsis when still too wide).
    static constexpr int kMaxShownCharacters = 64;
    // The row font of a 22-pixel row (0.7 x the row height).
    static constexpr float kRowFontHeight = 15.4f;

    const Disk* disk = nullptr;
    std::function<void(int)> onSelectionChanged;
    std::function<void(int)> onDoubleClick; // the row double-clicked

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int, const juce::MouseEvent&) override {}
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override
    {
        if (onDoubleClick)
            onDoubleClick(row);
    }
    void backgroundClicked(const juce::MouseEvent&) override {}
    void selectedRowsChanged(int lastRowSelected) override;
    void deleteKeyPressed(int) override {}
    void returnKeyPressed(int) override {}
    void listWasScrolled() override {}

    // The width the widest whole name needs in the row font, plus the 5-pixel inset on both sides;
    // 10 when there is no Disk or no System.
    int widestNameWidth() const;
};
