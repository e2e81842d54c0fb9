#pragma once

#include "System.h"

#include <string>

// MULTISOUND argument: a name from the System's multisound list, all 8 characters, or without
// its trailing spaces when that names one multisound only. Returns the list entry's full name;
// throws std::runtime_error when none or several fit.
std::string resolveMultisoundName(const System& system, const std::string& multisoundArg);
