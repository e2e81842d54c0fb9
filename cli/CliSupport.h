// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskSession.h"
#include "ShownText.h"

#include <optional>
#include <string>

// SYSTEM argument: "#N" is the N-th System counted from 1; anything else is a System's name (the
// first System of that name). Returns the System's position in the Disk; throws std::runtime_error
// when none matches.
unsigned resolveSystemIndex(const Disk& disk, const std::string& systemArg);

// SYSTEM argument of the imports: the System it names, or none when no System bears that name
// (the import then makes one). "#N" names a row that must exist.
std::optional<unsigned> existingSystemIndex(const Disk& disk, const std::string& systemArg);

// A name as info prints it, without the quotes: every byte kept, quotes and backslashes escaped,
// bytes outside printable ASCII as \u00XX. Names come from the instrument and from files and must
// not reach a terminal as control sequences.
std::string escapedName(const std::string& name);
// The same between double quotes: a JSON string.
inline std::string jsonQuoted(const std::string& text) { return "\"" + escapedName(text) + "\""; }

// A name, a path or a line for standard output or standard error: valid UTF-8 stays, while line
// ends and the other control characters (C0, DEL, C1 such as U+009B, the bidirectional controls
// such as U+202E) and bytes that are not UTF-8 are written as \uXXXX (shownName), so that the
// text stays on its line and cannot drive the terminal. Names and paths are escaped as they are
// put into a message, so that the message's own line ends stay and theirs cannot split or forge
// a line: throw std::runtime_error("The file " + terminalSafe(path) + " is ..."); the library
// escapes the names in its messages the same way (shownName, ShownText.h).
std::string terminalSafe(const std::string& text);

// A whole message (an error's text, which may run over several lines): its own line ends stay,
// everything else is escaped as terminalSafe escapes it (shownText). For what() of an error.
std::string terminalMessage(const std::string& text);

// The value of an import's --rate: "auto" (rate set to none) or 48000, 32000, 24000, 16000. False
// for anything else, rate left as it was.
bool parseImportRate(const std::string& text, std::optional<int>& rate);

// What a load could not carry over, one "warning: " line each on standard error (a line end
// inside a line is escaped: each warning stays one line).
void printLoadWarnings(const LoadReport& report);

// session.openForChange for a command that changes DISK. While another tabrel-cli holds DISK's
// lock and this one waits, the progress bar's status says "Waiting for DISK, which another
// tabrel-cli is changing..." (on a terminal; nothing otherwise).
const LoadReport& openForChange(DiskSession& session, const std::string& path, const std::string& nextStep);

// What an import prints on standard output once the multisound is in the Disk: "Added NAME (N
// sounds, RATE Hz, W words) to the System SYSTEM; F words free."
void printMultisoundAdded(const Disk& disk, unsigned row, const std::string& name, std::size_t sounds, int rate,
                          const Multisound& multisound);
