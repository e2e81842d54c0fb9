// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Audition.h"

#include <juce_core/juce_core.h>

#include <functional>

class Dialogs;
namespace juce {
class PropertiesFile;
}

// Where the System windows' keys are heard: one Audition fed to the computer's audio output. The
// real one (JuceAuditionOutput) opens the device kept in the settings; tests hand in their own.
class AuditionOutput {
public:
    virtual ~AuditionOutput() = default;

    virtual Audition& audition() = 0;
    // Opens the output when it is not open yet (the first System window asks).
    virtual void open() = 0;
    // True while an output device plays the audition.
    virtual bool playing() const = 0;
    // What the windows say about the output: empty while it plays, else why nothing is heard.
    virtual juce::String status() const = 0;
    // The "Audio Setup..." dialog: picks the output device and keeps it in the settings.
    virtual void showSetup(Dialogs& dialogs) = 0;

    // Called on the message thread when the device or its status changed.
    std::function<void()> onChange;
    // The window whose multisound the audition holds (windows take turns; null for none).
    const void* lastPlayer = nullptr;
};
