// SPDX-License-Identifier: GPL-3.0-or-later
#include "JuceAuditionOutput.h"

#include "Dialogs.h"
#include "Settings.h"
#include "Utf8.h"

// Plays an audition's sound on an audio device and keeps the user's choice of device. Opening
// restores the stored choice and registers this object with the device manager, which then passes
// on the sample rate before it asks for blocks of samples. The setup dialog switches the device
// and stores the new choice. The opened flag and the last error text feed the status line, and
// onChange tells the owner when that may have changed.
JuceAuditionOutput::JuceAuditionOutput(juce::PropertiesFile& settingsFile, std::unique_ptr<juce::AudioIODeviceType> deviceType)
    : settings(settingsFile)
{
    // The manager creates the system's device types only while its list is empty, so a type added
    // here stays the only one.
    if (deviceType != nullptr)
        devices.addAudioDeviceType(std::move(deviceType));
}

JuceAuditionOutput::~JuceAuditionOutput()
{
    // The device stops calling back before the audition it plays goes.
    devices.removeAudioCallback(this);
    devices.removeChangeListener(this);
    devices.closeAudioDevice();
}

void JuceAuditionOutput::open()
{
    if (opened)
        return;
    // Set before the attempt, so a device that fails to open is not tried again by each later
    // call.
    opened = true;
    const juce::String stored = settings.getValue(SettingsKeys::audioDevice);
    // "None" opens nothing; the device types are still listed by Audio Setup when it is shown.
    if (stored != SettingsKeys::noAudioOutput) {
        // Text that is empty or not XML gives a null state, and the manager then picks the default
        // device.
        const std::unique_ptr<juce::XmlElement> state = juce::parseXML(stored);
        openError = devices.initialise(0, 2, state.get(), true);
    }
    devices.addChangeListener(this);
    // If a device is already running, the manager calls audioDeviceAboutToStart from here, so the
    // mix knows its rate before the first block.
    devices.addAudioCallback(this);
    if (onChange)
        onChange();
}

bool JuceAuditionOutput::playing() const
{
    return opened && devices.getCurrentAudioDevice() != nullptr && devices.getCurrentAudioDevice()->isPlaying();
}

juce::String JuceAuditionOutput::status() const
{
    // Before the first open, silence is no problem to report.
    if (!opened || playing())
        return {};
    juce::String text = "No audio output: keys cannot be heard. Choose an output with System > Audio Setup...";
    if (openError.isNotEmpty())
        text += " (" + openError + ")";
    return text;
}

void JuceAuditionOutput::audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputChannelData,
                                                          int numOutputChannels, int numSamples,
                                                          const juce::AudioIODeviceCallbackContext&)
{
    if (numOutputChannels <= 0 || numSamples <= 0)
        return;
    const auto frames = static_cast<std::size_t>(numSamples);
    float* first = outputChannelData[0];
    // The mix is rendered once, in mono, and copied to the other channels; rendering per channel
    // would advance it several times. Without a first buffer nothing is rendered and the others
    // get silence.
    if (first != nullptr)
        mix.render(first, frames);
    for (int c = 1; c < numOutputChannels; ++c)
        if (outputChannelData[c] != nullptr) {
            if (first != nullptr)
                std::copy(first, first + frames, outputChannelData[c]);
            else
                std::fill(outputChannelData[c], outputChannelData[c] + frames, 0.0f);
        }
}

void JuceAuditionOutput::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    mix.prepare(device->getCurrentSampleRate());
}

void JuceAuditionOutput::audioDeviceStopped() {}

void JuceAuditionOutput::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (onChange)
        onChange();
}

void JuceAuditionOutput::storeDevice()
{
    // The manager returns null when no device was explicitly chosen; the stored setting then stays
    // as it is.
    if (const std::unique_ptr<juce::XmlElement> state = devices.createStateXml())
        settings.setValue(SettingsKeys::audioDevice, state->toString(juce::XmlElement::TextFormat().singleLine()));
    settings.saveIfNeeded();
}

void JuceAuditionOutput::showSetup(Dialogs& dialogs)
{
    // Opens the stored device first, so that it can be preselected in the list.
    open();
    // One list of every output of every kind of device ("ALSA: default", ...), "None" first.
    struct Choice {
        juce::String type, name;
    };
    // Runs parallel to labels: entry 0 is the empty partner of "None", and the dialog's index is
    // used for both.
    std::vector<Choice> choices{{{}, {}}};
    juce::StringArray labels{"None"};
    int selected = 0;
    const juce::AudioDeviceManager::AudioDeviceSetup current = devices.getAudioDeviceSetup();
    for (juce::AudioIODeviceType* type : devices.getAvailableDeviceTypes()) {
        // A device type must be scanned before it can give its names.
        type->scanForDevices();
        for (const juce::String& name : type->getDeviceNames(false)) {
            // The size before adding is the index this entry will get: the first device, after
            // "None", gets 1. The type is compared too, as two types may use the same device name.
            if (type->getTypeName() == devices.getCurrentAudioDeviceType() && name == current.outputDeviceName)
                selected = labels.size();
            choices.push_back({type->getTypeName(), name});
            labels.add(type->getTypeName() + ": " + name);
        }
    }

    juce::AlertWindow window("Audio Setup", "The output that the System windows play their keys on.",
                             juce::MessageBoxIconType::NoIcon);
    window.addComboBox("AudioOutput", labels, "Output");
    window.getComboBoxComponent("AudioOutput")->setSelectedItemIndex(selected, juce::dontSendNotification);
    window.addButton("Ok", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    if (dialogs.runCustom(window) == 0)
        return;

    const int index = window.getComboBoxComponent("AudioOutput")->getSelectedItemIndex();
    // Covers "None" at 0 and no selection at -1.
    if (index <= 0) {
        devices.closeAudioDevice();
        openError = {};
        settings.setValue(SettingsKeys::audioDevice, SettingsKeys::noAudioOutput);
        settings.saveIfNeeded();
    } else {
        const Choice& choice = choices[static_cast<std::size_t>(index)];
        // The type is switched before the setup is read, because the setup belongs to the current
        // type.
        devices.setCurrentAudioDeviceType(choice.type, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup = devices.getAudioDeviceSetup();
        setup.outputDeviceName = choice.name;
        setup.inputDeviceName = {};
        setup.useDefaultOutputChannels = true;
        // The result is empty on success, which also clears an earlier error from the status text.
        openError = devices.setAudioDeviceSetup(setup, true);
        if (openError.isNotEmpty())
            dialogs.showError("The audio output " + displayName(labels[index]) + " could not be opened: " + displayText(openError.toStdString()));
        storeDevice();
    }
    if (onChange)
        onChange();
}
