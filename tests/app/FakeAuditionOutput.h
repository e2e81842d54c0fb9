// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AuditionOutput.h"
#include "Dialogs.h"

// An audio output without a device: the audition is real and a test renders it by hand; the status
// and whether it plays are the test's to say.
class FakeAuditionOutput : public AuditionOutput {
public:
    FakeAuditionOutput() { mix.prepare(44100); }

    Audition& audition() override { return mix; }
    void open() override { ++opens; }
    bool playing() const override { return devicePresent; }
    juce::String status() const override
    {
        return devicePresent ? juce::String() : juce::String("No audio output: keys cannot be heard.");
    }
    void showSetup(Dialogs&) override { ++setups; }

    // The next frames of what the audition plays.
    std::vector<float> render(std::size_t frames = 4410)
    {
        std::vector<float> out(frames);
        mix.render(out.data(), out.size());
        return out;
    }

    bool devicePresent = true;
    int opens = 0, setups = 0;

private:
    Audition mix;
};
