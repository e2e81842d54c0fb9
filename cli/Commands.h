// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// One function per tabrel-cli command. Each receives the arguments after the command word and
// returns the process exit status: 0 done, 1 failed (the app's error text on stderr), 2 usage error.
using CommandArgs = std::vector<std::string>;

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
// emulate's usage line with what it does and the faults it can show.
const char* emulateUsage();

// Prints "usage: " + the line to stderr and returns 2.
int usageError(const std::string& usageLine);
