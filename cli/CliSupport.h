// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskSession.h"

#include <string>

// SYSTEM argument: "#N" is the N-th System counted from 1; anything else is a System's name (the
// first System of that name). Returns the System's position in the Disk; throws std::runtime_error
// when none matches.
unsigned resolveSystemIndex(const Disk& disk, const std::string& systemArg);

// A name as info prints it, without the quotes: every byte kept, quotes and backslashes escaped,
// bytes outside printable ASCII as \u00XX. Names come from the instrument and from files and must
// not reach a terminal as control sequences.
std::string escapedName(const std::string& name);
// The same between double quotes: a JSON string.
inline std::string jsonQuoted(const std::string& text) { return "\"" + escapedName(text) + "\""; }

// Text for standard error: valid UTF-8 (a path, a message) stays as it is, while control bytes
// (but the line end), DEL and bytes that are not UTF-8 are written as info writes them, \u00XX.
std::string terminalSafe(const std::string& text);

// What a load could not carry over, one "warning: " line each on standard error.
void printLoadWarnings(const LoadReport& report);

// session.openForChange for a command that changes DISK. While another tabrel-cli holds DISK's
// lock and this one waits, the progress bar's status says "Waiting for DISK, which another
// tabrel-cli is changing..." (on a terminal; nothing otherwise).
const LoadReport& openForChange(DiskSession& session, const std::string& path, const std::string& nextStep);
