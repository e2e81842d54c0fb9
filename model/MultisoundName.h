// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

#include <string>
#include <vector>

// Names of multisounds made here. The DSS-1 itself names multisounds with 8 characters of 7-bit
// ASCII other than '"', '*' and '?'; a new name is kept to the printable ones (0x20-0x7E), so that
// it shows the same on the instrument, in a terminal and in a file name.

// The 8-character name for the text: padded with spaces. Throws std::runtime_error with the
// user's text when the text is empty, only spaces, longer than 8 characters, or holds a character
// outside that set.
std::string newMultisoundName(const std::string& text);

// The names among `names` (all 8 characters each) that a user's name means: the name itself when
// it is there, else, since trailing spaces may be left out, every different name whose trailing
// spaces removed equal the text's.
std::vector<std::string> multisoundNamesMeant(const std::vector<std::string>& names, const std::string& text);

// MULTISOUND argument: a name from the System's multisound list, all 8 characters, or without
// its trailing spaces when that names one multisound only. Returns the list entry's full name;
// throws std::runtime_error when none or several fit.
std::string resolveMultisoundName(const System& system, const std::string& multisoundArg);
