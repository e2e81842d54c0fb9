// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoadReport.h"
#include "System.h"

#include <string>

// SysEx data bytes are 7-bit: a load flags every place that holds a byte of 0x80 or above, so
// the user learns of it when opening the file, not when Send refuses the System. The data is kept
// as it is. file names the file the data came from ("" for the file the load was asked for).

// The System's programs: one problem for the first program found, counting the others.
void flagProgramBytesMidiCannotCarry(const System& system, const std::string& file, LoadReport& report);
void flagMultisoundBytesMidiCannotCarry(const Multisound& multisound, const std::string& file, LoadReport& report);
