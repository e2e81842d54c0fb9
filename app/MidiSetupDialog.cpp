// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiSetupDialog.h"

#include "Settings.h"
#include "Utf8.h"

#include "Dss1Protocol.h"
#include "MidiDrivers.h"
#include "MidiIoDevice.h"
#include "TransferTasks.h"
#include "Utf8Path.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

bool isRawPort(const std::string& name)
{
    return !name.empty() && name[0] == '/';
}

// Adds a device combo box. Returns true when there are devices (the combo is then enabled).
// A raw MIDI stream ("/dev/snd/midiC1D0", a serial adapter, a pseudo-terminal) is no listed
// device: a stored one is offered after the listed devices and preselected, and one can be typed.
// The combo shows what is stored, which is what Send and Receive open: nothing stored shows
// "none chosen", and a stored device that is not listed now shows its name, unselected (showing
// the first device instead would promise a port that the transfers never open).
bool addDeviceCombo(juce::AlertWindow& window, const juce::String& name, const juce::String& label,
                    std::vector<std::string>& devices, const std::string& stored)
{
    juce::StringArray items;
    int preselected = -1;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        items.add(displayName(devices[i]));
        if (devices[i] == stored)
            preselected = static_cast<int>(i); // the last equal name wins
    }
    if (isRawPort(stored) && std::find(devices.begin(), devices.end(), stored) == devices.end()) {
        devices.push_back(stored);
        items.add(displayName(stored));
        preselected = items.size() - 1;
    }
    if (items.isEmpty())
        items.add(kNoDevicesFound);
    window.addComboBox(name, items, label);
    auto* combo = window.getComboBoxComponent(name);
    combo->setTextWhenNothingSelected(kNoneChosen);
    combo->setEnabled(!devices.empty());
    combo->setEditableText(!devices.empty());
    combo->setSelectedItemIndex(preselected, juce::dontSendNotification); // -1: none (the dialog selects the first)
    if (preselected < 0 && !devices.empty() && !stored.empty())
        combo->setText(displayName(stored), juce::dontSendNotification);
    combo->setTooltip("A device of the list, or the path of a raw MIDI stream beginning with \"/\".");
    return !devices.empty();
}

// The device a combo names: a listed device as its driver spells it, or the text typed.
std::string chosenDevice(const juce::ComboBox& combo, const std::vector<std::string>& devices)
{
    const int index = combo.getSelectedItemIndex();
    if (index >= 0 && index < static_cast<int>(devices.size()) && combo.getText() == combo.getItemText(index))
        return devices[static_cast<std::size_t>(index)];
    return combo.getText().toStdString();
}

// Runs the identify exchange on the chosen ports, as Send and Receive begin, and says on which
// channel the instrument answered. The request is the same on every channel; the answer
// (F0 42 3n 0B F7) carries the channel the DSS-1 listens on in its low four bits.
void testConnection(juce::AlertWindow& window, MidiDrivers& drivers, Dialogs& dialogs,
                    const std::vector<std::string>& ins, const std::vector<std::string>& outs)
{
    try {
        juce::MouseCursor::showWaitCursor();
        MidiIoDevice device(drivers);
        device.open(chosenDevice(*window.getComboBoxComponent("MidiIn"), ins),
                    chosenDevice(*window.getComboBoxComponent("MidiOut"), outs));
        Dss1Protocol protocol{&device, 0};
        const std::optional<std::uint8_t> answered = protocol.identifyChannel();
        juce::MouseCursor::hideWaitCursor();
        if (!answered) {
            dialogs.showError(kSendNoAnswerMessage);
            return;
        }
        const juce::String found(*answered + 1);
        auto* channel = window.getComboBoxComponent("MIDIChannel");
        if (channel->getSelectedItemIndex() == *answered) {
            dialogs.showInfo("MIDI Test", "A DSS-1 answered on channel " + found + ".");
            return;
        }
        // Set to another channel, every Send and Receive would go unanswered: offer the one found.
        const juce::String chosen = channel->getSelectedItemIndex() < 0 ? juce::String("none") : channel->getText();
        if (dialogs.askQuestion("MIDI Test",
                                "A DSS-1 answered on channel " + found + ", but the channel chosen is " + chosen
                                    + ". Set the channel to " + found + "?",
                                "Set Channel " + found, "Keep", nullptr))
            channel->setSelectedItemIndex(*answered, juce::dontSendNotification);
    } catch (const std::exception& e) {
        juce::MouseCursor::hideWaitCursor();
        dialogs.showError(displayText(e.what()));
    }
}

// The raw streams chosen that are not there (a typing error, an adapter not plugged in), as
// one line each.
juce::String missingRawPorts(const std::vector<std::string>& chosen)
{
    juce::StringArray missing;
    for (const auto& port : chosen) {
        std::error_code error;
        if (isRawPort(port) && !std::filesystem::exists(utf8Path(port), error))
            missing.addIfNotAlreadyThere(displayName(port));
    }
    return missing.joinIntoString("\n");
}

// An enabled combo's choice is stored as the driver spelled the name, so the tasks open that device.
void storeDevice(juce::PropertySet& settings, const char* key, const juce::ComboBox& combo,
                 const std::vector<std::string>& devices)
{
    if (!combo.isEnabled())
        return;
    const std::string device = chosenDevice(combo, devices);
    settings.setValue(key, juce::String::fromUTF8(device.data(), static_cast<int>(device.size())));
}

} // namespace

void runMidiSetup(juce::PropertiesFile& settings, MidiDrivers& drivers, Dialogs& dialogs)
{
    juce::AlertWindow window("MIDI Setup", juce::String(), juce::MessageBoxIconType::NoIcon, nullptr);

    const std::string storedIn = settingString(settings, SettingsKeys::midiInDevice);
    const std::string storedOut = settingString(settings, SettingsKeys::midiOutDevice);
    const long storedChannel = settingMidiChannel(settings);

    auto ins = midiInputNames(drivers);
    auto outs = midiOutputNames(drivers);
    addDeviceCombo(window, "MidiIn", "Midi In", ins, storedIn);
    addDeviceCombo(window, "MidiOut", "Midi Out", outs, storedOut);

    window.addComboBox("MIDIChannel", juce::StringArray::fromTokens("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", " ", ""),
                       "MIDI Channel");
    // A stored channel outside 1 to 16 leaves the combo with no selection.
    const int channelIndex = storedChannel >= 1 && storedChannel <= 16 ? static_cast<int>(storedChannel - 1) : -1;
    window.getComboBoxComponent("MIDIChannel")->setSelectedItemIndex(channelIndex, juce::dontSendNotification);

    // "Test" checks the chosen ports without closing the dialog.
    juce::TextButton testButton; // unnamed: the dialog shows no label above it
    testButton.setButtonText("Test");
    testButton.setComponentID("MidiTest");
    testButton.setTooltip("Ask the DSS-1 on the chosen ports and channel to answer.");
    testButton.setSize(90, 24);
    testButton.onClick = [&] { testConnection(window, drivers, dialogs, ins, outs); };
    window.addCustomComponent(&testButton);

    // What every Send does besides sending, remembered with the devices.
    juce::ToggleButton verifyToggle("Verify after Send"), backupToggle("Back up the DSS-1 first");
    verifyToggle.setComponentID("VerifyAfterSend");
    verifyToggle.setTooltip("After a Send, read the System back from the DSS-1 and compare it byte for byte.");
    backupToggle.setComponentID("BackupBeforeSend");
    backupToggle.setTooltip("Before a Send, receive what the DSS-1 holds into the Disk as a System named "
                            "\"Backup\" with the date and time, and save the Disk.");
    for (auto [toggle, key] : {std::pair{&verifyToggle, SettingsKeys::verifyAfterSend},
                               std::pair{&backupToggle, SettingsKeys::backupBeforeSend}}) {
        toggle->setToggleState(settings.getBoolValue(key, false), juce::dontSendNotification);
        toggle->setSize(260, 24);
        window.addCustomComponent(toggle);
    }

    window.addButton("Ok", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));

    // Ok with a typed path to nothing asks first; Back returns to the dialog as it was.
    for (;;) {
        if (dialogs.runCustom(window) == 0)
            return;
        std::vector<std::string> chosen;
        for (auto [comboName, devices] : {std::pair{"MidiIn", &ins}, std::pair{"MidiOut", &outs}})
            if (auto* combo = window.getComboBoxComponent(comboName); combo->isEnabled())
                chosen.push_back(chosenDevice(*combo, *devices));
        const juce::String missing = missingRawPorts(chosen);
        if (missing.isEmpty()
            || dialogs.askQuestion("No such port",
                                   "There is nothing at\n" + missing + "\nso Send and Receive cannot reach a DSS-1 "
                                   "there until it exists. Store it anyway?",
                                   "Store", "Back", nullptr, Dialogs::DefaultButton::second))
            break;
    }

    storeDevice(settings, SettingsKeys::midiInDevice, *window.getComboBoxComponent("MidiIn"), ins);
    storeDevice(settings, SettingsKeys::midiOutDevice, *window.getComboBoxComponent("MidiOut"), outs);
    settings.setValue(SettingsKeys::midiChannel, window.getComboBoxComponent("MIDIChannel")->getText());
    settings.setValue(SettingsKeys::verifyAfterSend, verifyToggle.getToggleState());
    settings.setValue(SettingsKeys::backupBeforeSend, backupToggle.getToggleState());
    settings.save();
}
