// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Disk.h"

#include <string>

// 16 Systems sharing 64 multisounds of 4 sounds each: 16 MiB of sample data in all. With a count,
// that many multisounds of 256 KiB each (1024 make 256 MiB).
void fillLargeDisk(Disk& disk, int multisounds = 64);

// 16 Systems, each listing 16 of a pool of `multisounds` multisounds of `sounds` sounds (at most
// 4) of wordsPerSound sample words each.
void fillDisk(Disk& disk, int multisounds, int sounds, int wordsPerSound);

// A path for a scratch file of this process in the temporary directory.
std::string scratchPath(const std::string& name);
