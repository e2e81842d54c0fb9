// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Narrow strings of the program are UTF-8. Names that came from the instrument or from a floppy may
// hold bytes that are not valid UTF-8; those are shown byte by byte (as Latin-1) instead.
inline juce::String toJuceString(const std::string& text)
{
    if (juce::CharPointer_UTF8::isValidString(text.data(), static_cast<int>(text.size())))
        return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
    juce::String result;
    for (unsigned char c : text)
        result += juce::String::charToString(static_cast<juce::juce_wchar>(c));
    return result;
}
