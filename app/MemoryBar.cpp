// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryBar.h"

#include "SystemViewText.h"
#include "TabrelLookAndFeel.h"
#include "Utf8.h"

namespace {

// Neighbouring multisounds alternate between two blues; the selected one is darker.
const juce::Colour kShades[2] = {juce::Colour(0xFF5FA8D3), juce::Colour(0xFF9BCBEB)};
const juce::Colour kSelected{0xFF1F5F8B};
const juce::Colour kFree{0xFFF4F4F4};
const juce::Colour kOver{0xFFD04040};

} // namespace

void MemoryBar::setPlan(MemoryPlan plan)
{
    memory = std::move(plan);
    repaint();
}

void MemoryBar::setHighlighted(int multisound)
{
    // A value that matches no index, such as -1, leaves every stretch in its alternating shade.
    highlighted = multisound;
    repaint();
}

juce::String MemoryBar::caption() const
{
    return displayText(memoryCaption(memory));
}

void MemoryBar::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> bar(0.5f, 0.5f, static_cast<float>(getWidth()) - 1.0f, kBarHeight);
    g.setColour(kFree);
    g.fillRect(bar);
    // To scale of the capacity, or of the whole when more than fits.
    const double scale = std::max<double>(MemoryPlan::kCapacity, memory.used());
    double start = 0;
    for (std::size_t i = 0; i < memory.multisounds.size(); ++i) {
        const double words = memory.multisounds[i].words;
        // Both edges come from the running word count, so neighbours share an edge and rounding
        // does not add up. At a scale of 262144, a first multisound of 65536 words covers the left
        // quarter of the bar.
        const float x0 = bar.getX() + static_cast<float>(start / scale) * bar.getWidth();
        const float x1 = bar.getX() + static_cast<float>((start + words) / scale) * bar.getWidth();
        g.setColour(static_cast<int>(i) == highlighted ? kSelected : kShades[i % 2]);
        // A tiny multisound still gets one pixel. The next stretch starts from the word count, not
        // from this widened edge, so later positions do not shift.
        g.fillRect(juce::Rectangle<float>(x0, bar.getY(), std::max(1.0f, x1 - x0), bar.getHeight()));
        start += words;
    }
    if (!memory.fits()) {
        // When too much is used, scale is the used total: at 1.5 times the capacity the edge lies
        // two thirds along. The red is painted over the stretches beyond it, a highlighted one
        // included.
        const float edge = bar.getX() + static_cast<float>(MemoryPlan::kCapacity / scale) * bar.getWidth();
        g.setColour(kOver);
        g.fillRect(juce::Rectangle<float>(edge, bar.getY(), bar.getRight() - edge, bar.getHeight()));
    }
    g.setColour(juce::Colours::darkgrey);
    g.drawRect(bar, 1.0f);
    g.setColour(juce::Colours::black);
    g.setFont(13.0f);
    // The caption gets the height left below the bar and a two-pixel gap, and is shortened with an
    // ellipsis when too wide.
    g.drawText(caption(), 0, kBarHeight + 2, getWidth(), getHeight() - kBarHeight - 2, juce::Justification::centredLeft,
               true);
}
