// SPDX-License-Identifier: GPL-3.0-or-later
#include "TabrelApplication.h"

// JUCE's macro supplies the program's entry point, which runs TabrelApplication.
START_JUCE_APPLICATION(TabrelApplication)
