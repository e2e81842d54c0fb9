/*
 * Turns what the user typed into the exact name of a list entry: a name the System uses as typed
 * wins at once, otherwise names are compared without their trailing spaces and exactly one
 * distinct name must remain.
 */
#include "MultisoundArg.h"

#include <algorithm>
#include <stdexcept>

namespace {

std::string withoutTrailingSpaces(std::string text)
{
    // For a text of spaces only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace

std::string resolveMultisoundName(const System& system, const std::string& multisoundArg)
{
    if (system.usesMultisound(multisoundArg))
        return multisoundArg;
    const std::string wanted = withoutTrailingSpaces(multisoundArg);
    std::vector<std::string> fitting;
    // Entries with the same full name count once, so a repeated entry isn't ambiguous; "BASS" and
    // "BASS " are two names. A blank argument fits nothing here, not even a blank entry.
    for (const auto& entry : system.multisoundList)
        if (!wanted.empty() && withoutTrailingSpaces(entry.name) == wanted
            && std::find(fitting.begin(), fitting.end(), entry.name) == fitting.end())
            fitting.push_back(entry.name);
    if (fitting.size() == 1)
        return fitting.front();
    if (fitting.empty())
        throw std::runtime_error("The System named " + system.name + " has no multisound named " + multisoundArg + ".");
    // The quotes make the trailing spaces visible, which are all that tells these names apart.
    std::string names;
    for (const auto& name : fitting)
        names += (names.empty() ? "\"" : ", \"") + name + "\"";
    throw std::runtime_error("The name " + multisoundArg + " fits several multisounds of the System named " + system.name
                             + ": " + names + ". Give the whole name with its trailing spaces.");
}
