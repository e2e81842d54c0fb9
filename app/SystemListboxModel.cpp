// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemListboxModel.h"

#include "Disk.h"
#include "TabrelLookAndFeel.h"
#include "Utf8.h"

#include <algorithm>

// Feeds a list box with the Systems of the Disk that `disk` points to, which is borrowed and may
// be null: the list then has no rows. Names are read from the Disk at each paint and measurement,
// so the model holds no copy that a rename would leave stale.
int SystemListboxModel::getNumRows()
{
    return disk != nullptr ? static_cast<int>(disk->systems.size()) : 0;
}

void SystemListboxModel::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask to paint rows past the last one.
    if (row < 0 || row >= getNumRows())
        return;
    if (selected)
        g.fillAll(kLightSkyBlue);
    g.setColour(juce::Colours::black);
    g.setFont(0.7f * static_cast<float>(height));
    if (disk != nullptr) {
        const auto name = displayName(disk->systemName(static_cast<unsigned>(row)))
                              .substring(0, kMaxShownCharacters);
        g.drawText(name, 5, 0, width, height, juce::Justification::centredLeft, true);
    }
}

void SystemListboxModel::selectedRowsChanged(int lastRowSelected)
{
    if (onSelectionChanged)
        onSelectionChanged(lastRowSelected);
}

int SystemListboxModel::widestNameWidth() const
{
    int widest = 0;
    if (disk != nullptr) {
        const juce::Font font(kRowFontHeight);
        // Measures whole names, though painting cuts them to 64 characters.
        for (const auto& system : disk->systems)
            widest = std::max(widest, font.getStringWidth(displayName(system.name)));
    }
    return widest + 10;
}
