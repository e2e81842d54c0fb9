// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Disk.h"

// What must hold for any Disk a load or an import produced: every sound can be cut out of its
// multisound, the Disk file written straight from it is the document tree's encoding, and it
// reads back to the same bytes.
void checkLoadedDisk(const Disk& disk);
