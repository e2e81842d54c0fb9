// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The safe-output service and the reading of whole files, under the name callers have known.
#include "InputFile.h"
#include "SafeOutput.h"
