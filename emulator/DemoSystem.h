// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

// The System the virtual DSS-1 holds when it starts: five multisounds of synthesized sounds (a sawtooth pad, a
// plucked string, a sine bass, a noise hi-hat and an FM bell; 40,000 words in all) with key splits, loops and
// all four sampling rates, and 32 named programs that play them.
SystemImage makeDemoSystem();
