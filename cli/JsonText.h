#pragma once

#include <string>

// A name as a JSON string: every byte kept, quotes and backslashes escaped, and every byte outside
// printable ASCII written as \u00XX so that names from the instrument survive as they are.
std::string jsonQuoted(const std::string& text);
