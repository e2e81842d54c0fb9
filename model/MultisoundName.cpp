// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultisoundName.h"

#include "Multisound.h"
#include "ShownText.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Only spaces at the end go; leading and inner ones stay, and a text of nothing but spaces becomes
// empty.
std::string withoutTrailingSpaces(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Printable ASCII is shown in quotes, other bytes as two hex digits, such as 0x07. The unsigned
// parameter keeps the digit index from going negative for bytes above 0x7F.
std::string describedCharacter(unsigned char c)
{
    if (c >= 0x20 && c < 0x7F)
        return std::string("'") + static_cast<char>(c) + "'";
    const char* const digits = "0123456789ABCDEF";
    return std::string("0x") + digits[c >> 4] + digits[c & 0x0F];
}

} // namespace

std::string newMultisoundName(const std::string& text)
{
    // Tested before the length, so that ten spaces are reported as a missing name, not as one too
    // long.
    if (withoutTrailingSpaces(text).empty())
        throw std::runtime_error("A multisound needs a name of 1 to 8 characters.");
    // The size counts bytes, trailing spaces included: PIANO followed by four spaces is refused.
    if (text.size() > MultisoundLayout::kNameLength)
        throw std::runtime_error("The name \"" + shownName(text) + "\" is too long: a multisound's name has at most 8 characters.");
    for (const char ch : text) {
        // Where char is signed, bytes above 0x7F would otherwise be negative.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7E || c == '"' || c == '*' || c == '?')
            throw std::runtime_error("The name \"" + shownName(text) + "\" holds the character " + describedCharacter(c)
                                     + ", which a DSS-1 multisound's name cannot hold: use printable ASCII "
                                       "other than \", * and ?.");
    }
    std::string name = text;
    // This can only lengthen the name, as longer ones were refused above: PIANO gets three spaces.
    name.resize(MultisoundLayout::kNameLength, ' ');
    return name;
}

std::vector<std::string> multisoundNamesMeant(const std::vector<std::string>& names, const std::string& text)
{
    // An exact match wins at once, which also lets a name made only of spaces be chosen when typed
    // in full.
    if (std::find(names.begin(), names.end(), text) != names.end())
        return {text};
    const std::string wanted = withoutTrailingSpaces(text);
    std::vector<std::string> fitting;
    // A blank text matches nothing here, and a name listed twice is taken once, so that
    // resolveMultisoundName does not call it ambiguous.
    for (const auto& name : names)
        if (!wanted.empty() && withoutTrailingSpaces(name) == wanted
            && std::find(fitting.begin(), fitting.end(), name) == fitting.end())
            fitting.push_back(name);
    return fitting;
}

std::string resolveMultisoundName(const System& system, const std::string& multisoundArg)
{
    const std::vector<std::string> fitting = multisoundNamesMeant(system.multisoundNames(), multisoundArg);
    if (fitting.size() == 1)
        return fitting.front();
    if (fitting.empty())
        throw std::runtime_error("The System named " + shownName(system.name) + " has no multisound named " + shownName(multisoundArg) + ".");
    // Built only when several names fit; each is quoted so that its trailing spaces can be seen.
    std::string names;
    for (const auto& name : fitting)
        names += (names.empty() ? "\"" : ", \"") + shownName(name) + "\"";
    throw std::runtime_error("The name " + shownName(multisoundArg) + " fits several multisounds of the System named " + shownName(system.name)
                             + ": " + names + ". Give the whole name with its trailing spaces.");
}
