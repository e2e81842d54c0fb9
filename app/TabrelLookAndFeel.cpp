// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabrelLookAndFeel.h"

#include "EmbeddedTypeface.h"

// Gives LookAndFeel_V2 the program's accent colour, its own two typefaces and a focus outline on
// buttons. The id list is kept apart from applyTabrelColours(), which sets each listed id to the
// same colour and leaves the others alone.
juce::Array<int> tabrelColourIds()
{
    // juce_gui_extra is not linked; these two ids are written out (CodeEditorComponent::highlightColourId,
    // and DirectoryContentsDisplayComponent::highlightColourId which gui_basics does declare).
    constexpr int codeEditorHighlightColourId = 0x1004502;
    return {juce::TextButton::buttonColourId,
            juce::TextEditor::highlightColourId,
            juce::TextEditor::focusedOutlineColourId,
            juce::PopupMenu::highlightedBackgroundColourId,
            juce::ComboBox::outlineColourId,
            juce::ComboBox::buttonColourId,
            juce::TextPropertyComponent::outlineColourId,
            juce::BooleanPropertyComponent::outlineColourId,
            juce::ListBox::outlineColourId,
            juce::Slider::thumbColourId,
            juce::Slider::textBoxHighlightColourId,
            juce::Slider::textBoxOutlineColourId,
            juce::ProgressBar::foregroundColourId,
            juce::DirectoryContentsDisplayComponent::highlightColourId,
            codeEditorHighlightColourId};
}

void applyTabrelColours(juce::LookAndFeel_V2& lookAndFeel)
{
    for (int id : tabrelColourIds())
        lookAndFeel.setColour(id, kLightSkyBlue);
}

void TabrelLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                             bool highlighted, bool down)
{
    // The base class paints first, so that the outline lies on top of its background.
    juce::LookAndFeel_V2::drawButtonBackground(g, button, background, highlighted, down);
    if (button.hasKeyboardFocus(false) && button.isEnabled()) {
        g.setColour(juce::Colour(0xFF1E5AA8));
        // Pulling the rectangle in by 1 keeps the 1.5 wide line, 0.75 to each side, within the
        // button. Half the height as radius rounds the ends: 12 for a button 24 high.
        g.drawRoundedRectangle(button.getLocalBounds().toFloat().reduced(1.0f), button.getHeight() / 2.0f, 1.5f);
    }
}

TabrelLookAndFeel::TabrelLookAndFeel() : regular(makeEmbeddedTypeface(false)), bold(makeEmbeddedTypeface(true))
{
}

juce::Typeface::Ptr TabrelLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    // Only the bold flag counts: an italic font gets the upright face of the same weight.
    return font.isBold() ? bold : regular;
}
