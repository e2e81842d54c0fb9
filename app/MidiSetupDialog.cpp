#include "MidiSetupDialog.h"

#include "Settings.h"
#include "Utf8.h"

#include "MidiDrivers.h"

#include <string>
#include <vector>

namespace {

// Adds a device combo box. Returns true when there are devices (the combo is then enabled).
bool addDeviceCombo(juce::AlertWindow& window, const juce::String& name, const juce::String& label,
                    const std::vector<std::string>& devices, const std::string& stored)
{
    juce::StringArray items;
    int preselected = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        items.add(toJuceString(devices[i]));
        if (devices[i] == stored)
            preselected = static_cast<int>(i); // the last equal name wins
    }
    if (items.isEmpty())
        items.add(kNoDevicesFound);
    window.addComboBox(name, items, label);
    auto* combo = window.getComboBoxComponent(name);
    combo->setSelectedItemIndex(preselected, juce::dontSendNotification);
    combo->setEnabled(!devices.empty());
    return !devices.empty();
}

// An enabled combo's choice is stored as the driver spelled the name, so the tasks open that device.
void storeDevice(juce::PropertySet& settings, const char* key, const juce::ComboBox& combo,
                 const std::vector<std::string>& devices)
{
    if (!combo.isEnabled())
        return;
    const int index = combo.getSelectedItemIndex();
    if (index >= 0 && index < static_cast<int>(devices.size()))
        settings.setValue(key, juce::String::fromUTF8(devices[static_cast<std::size_t>(index)].data(),
                                                      static_cast<int>(devices[static_cast<std::size_t>(index)].size())));
    else
        settings.setValue(key, combo.getText());
}

} // namespace

void runMidiSetup(juce::PropertiesFile& settings, MidiDrivers& drivers, Dialogs& dialogs)
{
    juce::AlertWindow window("MIDI Setup", juce::String(), juce::MessageBoxIconType::NoIcon, nullptr);

    const std::string storedIn = settingString(settings, SettingsKeys::midiInDevice);
    const std::string storedOut = settingString(settings, SettingsKeys::midiOutDevice);
    const long storedChannel = settingMidiChannel(settings);

    const auto ins = midiInputNames(drivers);
    const auto outs = midiOutputNames(drivers);
    addDeviceCombo(window, "MidiIn", "Midi In", ins, storedIn);
    addDeviceCombo(window, "MidiOut", "Midi Out", outs, storedOut);

    window.addComboBox("MIDIChannel", juce::StringArray::fromTokens("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", " ", ""),
                       "MIDI Channel");
    // A stored channel outside 1 to 16 leaves the combo with no selection.
    const int channelIndex = storedChannel >= 1 && storedChannel <= 16 ? static_cast<int>(storedChannel - 1) : -1;
    window.getComboBoxComponent("MIDIChannel")->setSelectedItemIndex(channelIndex, juce::dontSendNotification);

    window.addButton("Ok", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));

    if (dialogs.runCustom(window) == 0)
        return;

    storeDevice(settings, SettingsKeys::midiInDevice, *window.getComboBoxComponent("MidiIn"), ins);
    storeDevice(settings, SettingsKeys::midiOutDevice, *window.getComboBoxComponent("MidiOut"), outs);
    settings.setValue(SettingsKeys::midiChannel, window.getComboBoxComponent("MIDIChannel")->getText());
    settings.save();
}
