#pragma once

#include <string>
#include <vector>

// Names of multisounds made here. The DSS-1 itself names multisounds with 8 characters of 7-bit
// ASCII other than '"', '*' and '?'; a new name is kept to the printable ones (0x20-0x7E), so that
// it shows the same on the instrument, in a terminal and in a file name.

// The 8-character name for the text: padded with spaces. Throws std::runtime_error with the
// user's text when the text is empty, only spaces, longer than 8 characters, or holds a character
// outside that set.
std::string newMultisoundName(const std::string& text);

// Finds the multisound that a user's name means among `names` (all 8 characters each): the name
// itself, or, since trailing spaces may be left out, the one name whose trailing spaces removed
// equal the text's. Returns the name as listed, or "" when none matches. Throws std::runtime_error
// when the text matches two different names.
std::string matchMultisoundName(const std::vector<std::string>& names, const std::string& text);
