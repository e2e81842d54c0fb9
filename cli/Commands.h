// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"

#include <string>

// One function per tabrel-cli command, each with its entry in the table of commands
// (CommandTable.cpp). Each receives its arguments as the parser found them (options known, values
// present, the count of positional arguments right; the values themselves are the command's to
// check) and returns the process exit status: 0 done, 1 failed (the app's error text on stderr),
// 2 usage error (CommandLine::usageError).
//
// A new command is this declaration, its function in a file of its own, and its entry in the table:
//   {"find", runFind, "Print every file under PATH that holds a System, program or multisound ...",
//    {{"TEXT", "What the names must contain, in any case."}, {"PATH", "A file or a folder.", true}},
//    {{"--json", "", "Print one JSON object instead of text."}}},
// The parser then accepts TEXT PATH... [--json], and the usage, the help, the completion and the
// man page's test follow from the entry.
using CommandArgs = CommandLine;

int runInfo(const CommandArgs& args);
int runConvert(const CommandArgs& args);
int runExportWav(const CommandArgs& args);
int runExportSf2(const CommandArgs& args);
int runDevices(const CommandArgs& args);
int runReceive(const CommandArgs& args);
int runSend(const CommandArgs& args);
int runIdentify(const CommandArgs& args);
int runPlan(const CommandArgs& args);
int runRender(const CommandArgs& args);
int runImportWav(const CommandArgs& args);
int runImportSf2(const CommandArgs& args);
int runImportSfz(const CommandArgs& args);
int runExportSfz(const CommandArgs& args);
int runCopyMultisound(const CommandArgs& args);
int runRemoveMultisound(const CommandArgs& args);
int runCopyProgram(const CommandArgs& args);
int runAssign(const CommandArgs& args);
int runAdd(const CommandArgs& args);
int runEmulate(const CommandArgs& args);
int runFind(const CommandArgs& args);
int runExportAll(const CommandArgs& args);
// The faults emulate can show, one a line, for its help.
const char* emulateFaultHelp();

// Prints "usage: " + the line to stderr and returns 2.
int usageError(const std::string& usageLine);
