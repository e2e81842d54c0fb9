// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AuditionOutput.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

// The computer's audio output through JUCE's audio device manager: no inputs, one or two output
// channels, the device chosen in "Audio Setup..." kept in the settings under "audiodevice" (the
// device manager's own XML state, or "none" for the explicit choice of no output, which opens
// nothing). Opened on first use, so that starting the program never waits
// for a sound card.
class JuceAuditionOutput : public AuditionOutput, private juce::AudioIODeviceCallback, private juce::ChangeListener {
public:
    // deviceType: the only kind of device offered (tests hand in a fake one); null for the system's.
    explicit JuceAuditionOutput(juce::PropertiesFile& settings, std::unique_ptr<juce::AudioIODeviceType> deviceType = {});
    ~JuceAuditionOutput() override;

    Audition& audition() override { return mix; }
    void open() override;
    bool playing() const override;
    juce::String status() const override;
    void showSetup(Dialogs& dialogs) override;

private:
    void audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                          float* const* outputChannelData, int numOutputChannels, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void storeDevice();

    juce::PropertiesFile& settings;
    Audition mix;
    juce::AudioDeviceManager devices;
    bool opened = false;
    juce::String openError;
};
