// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Light sky blue: the program's buttons, highlights, outlines and the selected row of the Systems list.
inline const juce::Colour kLightSkyBlue{0xFF87CEFAu};
// The main window's background.
inline const juce::Colour kLightGrey{0xFFD3D3D3u};

// The colour ids of LookAndFeel_V2 whose default is its button colour, its text highlight or its
// standard outline, plus the popup-menu highlight and the progress bar's foreground.
juce::Array<int> tabrelColourIds();

// Sets those fifteen colours to light sky blue; all others keep the LookAndFeel_V2 defaults.
void applyTabrelColours(juce::LookAndFeel_V2& lookAndFeel);

// The program's look and feel: LookAndFeel_V2 with the Tabrel colours, plus a visible keyboard
// focus: a button that Return (or Space) would press is outlined. Every text is drawn in the
// embedded DejaVu Sans (bold where a font asks for bold), whatever typeface it names.
class TabrelLookAndFeel : public juce::LookAndFeel_V2 {
public:
    TabrelLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                              bool highlighted, bool down) override;

private:
    juce::Typeface::Ptr regular, bold;
};
