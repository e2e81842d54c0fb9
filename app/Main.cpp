#include "TabrelApplication.h"

START_JUCE_APPLICATION(TabrelApplication)
