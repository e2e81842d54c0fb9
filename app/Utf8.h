// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShownText.h"

#include <juce_core/juce_core.h>

#include <string>

// Narrow strings of the program are UTF-8. Names that came from the instrument or from a floppy may
// hold bytes that are not valid UTF-8; those are taken byte by byte (as Latin-1) instead. For text
// that is to be used again as it is (a path, a file name proposed in a chooser); what is shown goes
// through displayName or displayText.
inline juce::String toJuceString(const std::string& text)
{
    if (juce::CharPointer_UTF8::isValidString(text.data(), static_cast<int>(text.size())))
        return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
    juce::String result;
    for (unsigned char c : text)
        result += juce::String::charToString(static_cast<juce::juce_wchar>(c));
    return result;
}

// What the app shows of a name or a path, in a label, a list, a title or inside a dialog's text: one
// line, with the line ends, controls, C1 and bidirectional controls and bytes that are not UTF-8 in
// it written as \uXXXX (shownName), so that a name cannot split a dialog's lines or reorder them.
inline juce::String displayName(const std::string& name)
{
    return toJuceString(shownName(name));
}
inline juce::String displayName(const juce::String& name)
{
    return displayName(name.toStdString());
}

// A whole message for a dialog or a status line (an error's text, a report): its own line ends
// stay; the names and paths in it were escaped as they were put in (shownText).
inline juce::String displayText(const std::string& text)
{
    return toJuceString(shownText(text));
}
