#pragma once

#include "Disk.h"

#include <string>

// 16 Systems sharing 64 multisounds of 4 sounds each: 16 MiB of sample data in all.
void fillLargeDisk(Disk& disk);

// A path for a scratch file of this process in the temporary directory.
std::string scratchPath(const std::string& name);
