// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace {
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}
} // namespace

// The component tests need JUCE's message manager and a display (run them under xvfb-run).
int main(int argc, char** argv)
{
    const IsolatedUserFolders folders; // never the settings of the user who runs the tests
    ::testing::InitGoogleTest(&argc, argv);
    // Run the window system as the program does: a standalone application initialises Xlib for
    // threads and installs JUCE's X error handlers (without them Xlib's default handler ends the
    // process on the first harmless error, e.g. an atom that no window manager has defined).
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
