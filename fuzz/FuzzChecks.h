#pragma once

#include "Disk.h"

// What must hold for any Disk a load or an import produced: every sound can be cut out of its
// multisound, and the Disk file written from it reads back to the same bytes.
void checkLoadedDisk(const Disk& disk);
