// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI Setup dialog over drivers whose device lists the test chooses.
#include "AppTestSupport.h"

#include "CommandTable.h"
#include "MidiSetupDialog.h"
#include "Settings.h"

#ifndef _WIN32
#include "RawStreamDriver.h"

#include <filesystem>
#include <fstream>
#endif

namespace {

// A backend that lists names and opens nothing.
class ListedNames : public MidiDriver {
public:
    // Both lists are taken by value and moved in, so a caller can pass a table entry that it uses
    // again later.
    ListedNames(std::vector<std::string> ins, std::vector<std::string> outs) : ins_(std::move(ins)), outs_(std::move(outs)) {}
    std::vector<std::string> inputNames() override { return ins_; }
    std::vector<std::string> outputNames() override { return outs_; }
    // Opening throws although the name is listed, so this backend suits tests that choose names
    // and open no port.
    std::unique_ptr<MidiInputConnection> openInput(std::size_t) override { throw MidiOpenError(MidiOpenFailure::badDeviceId); }
    std::unique_ptr<MidiOutputConnection> openOutput(std::size_t) override { throw MidiOpenError(MidiOpenFailure::badDeviceId); }

private:
    std::vector<std::string> ins_, outs_;
};

// A copy of what the dialog showed before the test's callback touched it. The indices start at -2
// because a combo box reports -1 for "nothing selected": a dialog that did not run cannot be
// mistaken for one with an empty selection.
struct DialogSeen {
    juce::String title;
    juce::StringArray inItems, outItems, channelItems;
    int inIndex = -2, outIndex = -2, channelIndex = -2;
    juce::String inShown; // the text the input combo shows
    bool inEnabled = false, outEnabled = false;
};

// Reads the items by index, from 0, in the order shown; JUCE leaves separators and headings out of
// getNumItems().
juce::StringArray itemsOf(juce::ComboBox& combo)
{
    juce::StringArray items;
    for (int i = 0; i < combo.getNumItems(); ++i)
        items.add(combo.getItemText(i));
    return items;
}

} // namespace

// Runs the dialog through the app's own command and checks its effect in two places: the controls
// as the dialog opens, and the settings file after it closes. A test picks its devices first,
// since the content is built anew for them.
class MidiSetupTest : public AppTest {
protected:
    // Gives the app a single backend with these names. The content is replaced as well, so a
    // pointer or reference taken from the earlier one must not be kept across this call.
    void useDevices(std::vector<std::string> ins, std::vector<std::string> outs)
    {
        // The old content goes before the drivers it was built with are replaced; the new content
        // is made once the new drivers are in place.
        content.reset();
        std::vector<std::unique_ptr<MidiDriver>> list;
        list.push_back(std::make_unique<ListedNames>(std::move(ins), std::move(outs)));
        drivers = std::make_unique<MidiDrivers>(std::move(list));
        makeContent();
    }
    // Opens the dialog through its command, records what it shows, then lets `choose` act and answer.
    DialogSeen runSetup(std::function<int(juce::AlertWindow&)> choose)
    {
        // Filled in by the queued callback below, which holds references to this local and to
        // `choose`. The dialog therefore has to be over before this method returns.
        DialogSeen seen;
        // Queued before the command is invoked, as the dialog asks for its answer while the
        // command runs.
        dialogs.customAnswers.push_back([&](juce::AlertWindow& window) {
            seen.title = window.getName();
            auto* in = window.getComboBoxComponent("MidiIn");
            auto* out = window.getComboBoxComponent("MidiOut");
            auto* channel = window.getComboBoxComponent("MIDIChannel");
            // EXPECT_ and not ASSERT_: a failing ASSERT_ returns without a value, which a lambda
            // returning the dialog's answer cannot do.
            EXPECT_TRUE(in != nullptr && out != nullptr && channel != nullptr);
            seen.inItems = itemsOf(*in);
            seen.outItems = itemsOf(*out);
            seen.channelItems = itemsOf(*channel);
            seen.inIndex = in->getSelectedItemIndex();
            // An empty combo box draws its placeholder instead of text, so that is taken here. A
            // stored name that is not in the list still counts as text, although its index is -1.
            seen.inShown = in->getText().isEmpty() ? in->getTextWhenNothingSelected() : in->getText();
            seen.outIndex = out->getSelectedItemIndex();
            seen.channelIndex = channel->getSelectedItemIndex();
            seen.inEnabled = in->isEnabled();
            seen.outEnabled = out->isEnabled();
            // Called last, so `seen` holds the state before the test's changes. The value returned
            // is the dialog's result: 1 stores the choices, 0 leaves them.
            return choose(window);
        });
        // With false the command is performed within this call and not posted for later, so `seen`
        // is complete on the next line.
        EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::midiSetup, false));
        return seen;
    }
    static int ok(juce::AlertWindow&) { return 1; }
    static int cancel(juce::AlertWindow&) { return 0; }
    // The settings as a fresh start would read them from the file.
    juce::String stored(const char* key)
    {
        // A new PropertiesFile reads the file from disk, so a value that is only in the running
        // app's memory does not pass. The fallback "<absent>" tells a key that was not written
        // from one stored as an empty string.
        juce::PropertiesFile file(dir.getChildFile("Tabrel").getChildFile("Tabrel.config"), tabrelPropertiesOptions());
        return file.getValue(key, "<absent>");
    }
};

TEST_F(MidiSetupTest, OkWithTheDefaultsStoresWhatIsShownAtOnce)
{
    useDevices({"In A"}, {"Out A"});
    // Nothing stored shows "none chosen" (not the first device, which Receive would not open).
    auto seen = runSetup(ok);
    EXPECT_EQ(seen.title, "MIDI Setup");
    EXPECT_EQ(seen.inItems, juce::StringArray("In A"));
    EXPECT_EQ(seen.inIndex, -1);
    EXPECT_EQ(seen.inShown, "none chosen");
    EXPECT_EQ(seen.channelItems, juce::StringArray::fromTokens("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", " ", ""));
    EXPECT_EQ(seen.channelIndex, 0);
    // Ok with no device chosen writes the key with an empty value; the placeholder text is not
    // stored as if it were a name.
    EXPECT_EQ(stored(SettingsKeys::midiInDevice), "");
    EXPECT_EQ(stored(SettingsKeys::midiOutDevice), "");
    // The channel is stored as its number and not as the combo's index: index 0 becomes "1".
    EXPECT_EQ(stored(SettingsKeys::midiChannel), "1");

    seen = runSetup([](juce::AlertWindow& window) {
        window.getComboBoxComponent("MidiIn")->setSelectedItemIndex(0);
        window.getComboBoxComponent("MidiOut")->setSelectedItemIndex(0);
        return 1;
    });
    EXPECT_EQ(stored(SettingsKeys::midiInDevice), "In A");
    EXPECT_EQ(stored(SettingsKeys::midiOutDevice), "Out A");
    // A third opening shows that the name just stored is selected again; Cancel keeps this look
    // from changing anything.
    EXPECT_EQ(runSetup(cancel).inShown, "In A");
}

TEST_F(MidiSetupTest, ReopeningShowsTheStoredChoicesAndCancelStoresNothing)
{
    useDevices({"In A", "In B"}, {"Out A", "Out B", "Out C"});
    runSetup([](juce::AlertWindow& window) {
        window.getComboBoxComponent("MidiIn")->setSelectedItemIndex(1);
        window.getComboBoxComponent("MidiOut")->setSelectedItemIndex(2);
        window.getComboBoxComponent("MIDIChannel")->setSelectedItemIndex(9);
        return 1;
    });
    // Index 3 would be stored as "4" if Cancel saved it. `seen` was filled before this change, so
    // it still holds index 9, the stored channel 10.
    auto seen = runSetup([](juce::AlertWindow& window) {
        window.getComboBoxComponent("MIDIChannel")->setSelectedItemIndex(3);
        return 0;
    });
    EXPECT_EQ(seen.inIndex, 1);
    EXPECT_EQ(seen.outIndex, 2);
    EXPECT_EQ(seen.channelIndex, 9);
    EXPECT_EQ(stored(SettingsKeys::midiChannel), "10");
    EXPECT_EQ(stored(SettingsKeys::midiOutDevice), "Out C");
}

TEST_F(MidiSetupTest, PreselectionRules)
{
    // Each row gives what is stored beforehand, what the dialog then selects and what Ok writes
    // back. A name without an exact match selects nothing but survives: "DUP" against "dup" and
    // "Dup" gives index -1 and is stored as "DUP" again. A channel outside 1 to 16 also gives -1,
    // but Ok replaces it with an empty value.
    const struct {
        const char* name;
        std::vector<std::string> ins;
        const char* storedIn;
        const char* storedChannel;
        int inIndex;
        // The stored channel less one: "3" gives 2 and "16" gives 15.
        int channelIndex;
        const char* inAfterOk;
        const char* channelAfterOk;
    } cases[] = {
        {"later of two equal names", {"Dup", "Other", "Dup"}, "Dup", "3", 2, 2, "Dup", "3"},
        {"case-sensitive", {"dup", "Dup"}, "DUP", "16", -1, 15, "DUP", "16"},
        {"no longer installed: shown as stored", {"New"}, "Gone", "1", -1, 0, "Gone", "1"},
        {"nothing stored", {"New"}, "", "1", -1, 0, "", "1"},
        {"channel out of range", {"X"}, "X", "abc", 0, -1, "X", ""},
        {"channel 17", {"X"}, "X", "17", 0, -1, "X", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the settings are written, because it makes a new content and the values
        // must go in through that one.
        useDevices(c.ins, {"Out"});
        // Both keys are set in each round, so what Ok stored for the row before cannot decide this
        // one.
        content->settings().setValue(SettingsKeys::midiInDevice, c.storedIn);
        content->settings().setValue(SettingsKeys::midiChannel, c.storedChannel);
        const auto seen = runSetup(ok);
        EXPECT_EQ(seen.inIndex, c.inIndex);
        EXPECT_EQ(seen.channelIndex, c.channelIndex);
        EXPECT_EQ(stored(SettingsKeys::midiInDevice), c.inAfterOk);
        EXPECT_EQ(stored(SettingsKeys::midiChannel), c.channelAfterOk);
    }
}

TEST_F(MidiSetupTest, NoDevicesShowsADisabledListAndKeepsTheStoredName)
{
    useDevices({}, {"Out"});
    content->settings().setValue(SettingsKeys::midiInDevice, "Unplugged");
    const auto seen = runSetup(ok);
    // The notice is an item of the list itself, which is why the stored value is checked below: Ok
    // must not save "No devices found" as a device name.
    EXPECT_EQ(seen.inItems, juce::StringArray("No devices found"));
    EXPECT_FALSE(seen.inEnabled);
    EXPECT_TRUE(seen.outEnabled);
    EXPECT_EQ(stored(SettingsKeys::midiInDevice), "Unplugged");
    EXPECT_EQ(stored(SettingsKeys::midiOutDevice), ""); // none chosen, as shown
}

TEST_F(MidiSetupTest, TheBuiltInEmulatorIsListedLast)
{
    const auto seen = runSetup(cancel); // the fixture's own drivers
    ASSERT_FALSE(seen.inItems.isEmpty());
    // Only the last place is checked, so the test does not depend on which devices come before it.
    EXPECT_EQ(seen.inItems[seen.inItems.size() - 1], "DSS-1 Emulator");
    EXPECT_EQ(seen.outItems[seen.outItems.size() - 1], "DSS-1 Emulator");
    // Cancel on fresh settings leaves the key unwritten, whereas Ok with nothing chosen would have
    // stored an empty string.
    EXPECT_EQ(stored(SettingsKeys::midiInDevice), "<absent>");
}

#ifndef _WIN32
// The serial ports of a device folder that the test makes (nothing of the machine's, nothing
// opened) come after the MIDI ports, the stable by-id names last, and a chosen one is stored.
TEST_F(MidiSetupTest, SerialPortsThatExistAreListedBesideTheMidiPorts)
{
    namespace fs = std::filesystem;
    const fs::path dev = dir.getChildFile("dev").getFullPathName().toStdString();
    fs::create_directories(dev / "serial" / "by-id");
    std::ofstream(dev / "ttyUSB0").put('\0');
    // A relative link target is resolved from the folder of the link: two levels up from
    // serial/by-id is the device folder, so the link leads to its ttyUSB0.
    fs::create_symlink("../../ttyUSB0", dev / "serial" / "by-id" / "usb-FTDI_MIDI-if00-port0");
    // The steps of useDevices() by hand, since that helper installs one backend and this test
    // needs two.
    content.reset();
    std::vector<std::unique_ptr<MidiDriver>> list;
    // The order of the backends is the order in the combo boxes: "USB MIDI" gets index 0, ttyUSB0
    // index 1 and the by-id link index 2.
    list.push_back(std::make_unique<ListedNames>(std::vector<std::string>{"USB MIDI"}, std::vector<std::string>{"USB MIDI"}));
    // Given the test's folder to look in, the driver lists ports by their full path there.
    list.push_back(std::make_unique<RawStreamDriver>(dev.string()));
    drivers = std::make_unique<MidiDrivers>(std::move(list));
    makeContent();

    const std::string byId = (dev / "serial" / "by-id" / "usb-FTDI_MIDI-if00-port0").string();
    const DialogSeen seen = runSetup([](juce::AlertWindow& window) {
        // Index 2 is the by-id link in both lists.
        window.getComboBoxComponent("MidiIn")->setSelectedItemIndex(2);
        window.getComboBoxComponent("MidiOut")->setSelectedItemIndex(2);
        return 1;
    });
    juce::StringArray expected;
    for (const std::string& name : {std::string("USB MIDI"), (dev / "ttyUSB0").string(), byId})
        expected.add(juce::String::fromUTF8(name.c_str()));
    EXPECT_EQ(seen.inItems, expected);
    EXPECT_EQ(seen.outItems, expected);
    // The path of the link is stored as listed, not the ttyUSB0 it leads to.
    EXPECT_EQ(stored(SettingsKeys::midiInDevice), juce::String::fromUTF8(byId.c_str()));
    EXPECT_EQ(stored(SettingsKeys::midiOutDevice), juce::String::fromUTF8(byId.c_str()));
}
#endif

TEST_F(MidiSetupTest, RawStreamPortsAreShownKeptAndCanBeTyped)
{
    // Ports of the test's own folder, which exist, so that Ok asks nothing.
    const juce::String rawIn = dir.getChildFile("midiC1D0").getFullPathName();
    const juce::String rawOut = dir.getChildFile("ttyUSB0").getFullPathName();
    ASSERT_TRUE(juce::File(rawIn).create() && juce::File(rawOut).create());
    // This path is in no driver's list, so the dialog has to add an item for it; the output gets a
    // name that is listed, for comparison.
    content->settings().setValue(SettingsKeys::midiInDevice, rawIn);
    content->settings().setValue(SettingsKeys::midiOutDevice, "DSS-1 Emulator");
    const DialogSeen seen = runSetup(ok);
    // At least one listed device and the added path. Without the second item, the checks on the
    // last one could not show that it comes after the devices.
    ASSERT_GE(seen.inItems.size(), 2);
    EXPECT_EQ(seen.inItems[seen.inItems.size() - 1], rawIn); // after the listed devices
    EXPECT_EQ(seen.inIndex, seen.inItems.size() - 1);
    EXPECT_EQ(stored(SettingsKeys::midiInDevice), rawIn); // Ok keeps it
    EXPECT_EQ(stored(SettingsKeys::midiOutDevice), "DSS-1 Emulator");

    runSetup([&](juce::AlertWindow& window) {
        // The text matches no item, so nothing is selected; Ok has to take the port from the text
        // itself.
        window.getComboBoxComponent("MidiOut")->setText(rawOut, juce::dontSendNotification);
        return 1;
    });
    EXPECT_EQ(stored(SettingsKeys::midiOutDevice), rawOut);
}

#ifndef _WIN32
TEST_F(MidiSetupTest, OkWithATypedPathToNothingAsksAndBackReturnsToTheDialog)
{
    const juce::String missing = dir.getChildFile("ttyUSB9").getFullPathName();
    const juce::String present = dir.getChildFile("ttyUSB0").getFullPathName();
    ASSERT_TRUE(juce::File(present).create());
    // Makes a callback that types a path and presses Ok. The inner lambda copies the path, because
    // it is used after this call has returned.
    auto typeOut = [](const juce::String& path) {
        return [path](juce::AlertWindow& window) {
            window.getComboBoxComponent("MidiOut")->setText(path, juce::dontSendNotification);
            return 1;
        };
    };
    // Back: the dialog again, as it was; a path that is there then goes through without a question.
    dialogs.answers = {false};
    // 0 means the dialog did not come back, 1 that it came back with the typed path still in
    // place, and -1 that it showed something else.
    int shownAgainWith = 0;
    runSetup([&](juce::AlertWindow& window) {
        // Queued from inside the first answer, for the second showing that follows the question.
        // This time the path exists, so Ok should close the dialog.
        dialogs.customAnswers.push_back([&](juce::AlertWindow& again) {
            shownAgainWith = again.getComboBoxComponent("MidiOut")->getText() == missing ? 1 : -1;
            again.getComboBoxComponent("MidiOut")->setText(present, juce::dontSendNotification);
            return 1;
        });
        return typeOut(missing)(window);
    });
    // One question for two presses of Ok: the second, with the existing path, asked nothing.
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].title, "No such port");
    EXPECT_EQ(dialogs.questions[0].message, "There is nothing at\n" + missing + "\nso Send and Receive cannot reach a "
                                            "DSS-1 there until it exists. Store it anyway?");
    // The second button is the default, so confirming without reading goes back and does not store
    // a dead path.
    EXPECT_EQ(dialogs.questions[0].defaultButton, Dialogs::DefaultButton::second);
    EXPECT_EQ(shownAgainWith, 1);
    EXPECT_EQ(stored(SettingsKeys::midiOutDevice), present);

    // Store: kept as typed (an adapter not plugged in yet).
    dialogs.answers = {true};
    runSetup(typeOut(missing));
    // The list was not cleared, so this counts the earlier question too.
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(stored(SettingsKeys::midiOutDevice), missing);
}
#endif

TEST_F(MidiSetupTest, TestSaysOnWhichChannelTheInstrumentAnswersAndOffersIt)
{
    auto emulator = std::make_shared<Dss1Emulator>(3); // listens on MIDI channel 4
    content.reset();
    // The backend shares this emulator with the test, which can therefore change its faults
    // between rounds while the app stays connected to it.
    drivers = makeDefaultMidiDrivers(emulatorBackend(emulator), false);
    makeContent();
    // The emulator stays on channel 4, index 3, and the rows vary the choice. Index 3 matches and
    // gives a notice. Index 0 is channel 1, and accepting the offer stores "4". Index 9 is channel
    // 10, and declining keeps "10". A silent instrument gives an error and leaves the choice at
    // "1".
    const struct {
        const char* name;
        bool silent;
        int chosenChannel;      // the combo's index when Test is pressed
        bool setIt;             // the answer to the offer of the channel found
        const char* question;   // null: none asked
        const char* info;       // null: none shown
        const char* storedAfterOk;
    } cases[] = {
        {"answers on the chosen channel", false, 3, false, nullptr, "A DSS-1 answered on channel 4.", "4"},
        {"answers on another, which is set", false, 0, true,
         "A DSS-1 answered on channel 4, but the channel chosen is 1. Set the channel to 4?", nullptr, "4"},
        {"answers on another, which is not", false, 9, false,
         "A DSS-1 answered on channel 4, but the channel chosen is 10. Set the channel to 4?", nullptr, "10"},
        {"silent", true, 0, false, nullptr, nullptr, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so no fault carries over from the row before.
        EmulatorFaults faults;
        faults.noAnswer = c.silent;
        emulator->setFaults(faults);
        // Emptied so that the sizes checked below count this row's messages alone.
        dialogs.infos.clear();
        dialogs.errors.clear();
        dialogs.questions.clear();
        // An answer is queued just for rows that expect a question; one left over would answer a
        // question in a later row.
        if (c.question != nullptr)
            dialogs.answers.push_back(c.setIt);
        runSetup([&](juce::AlertWindow& window) {
            for (const char* name : {"MidiIn", "MidiOut"}) {
                auto* combo = window.getComboBoxComponent(name);
                // Picked by position, as the emulator is the last entry in both lists.
                combo->setSelectedItemIndex(combo->getNumItems() - 1, juce::dontSendNotification); // the emulator
            }
            window.getComboBoxComponent("MIDIChannel")->setSelectedItemIndex(c.chosenChannel, juce::dontSendNotification);
            auto* test = dynamic_cast<juce::Button*>(window.findChildWithID("MidiTest"));
            EXPECT_NE(test, nullptr);
            if (test != nullptr)
                test->triggerClick();
            // triggerClick() posts the click and returns. The message loop must run here, so that
            // the test finishes and a channel it sets reaches the combo box before Ok stores it.
            pump(50);
            return 1;
        });
        if (c.silent) {
            ASSERT_EQ(dialogs.errors.size(), 1u);
            EXPECT_EQ(dialogs.errors[0], "Could not communicate with the DSS-1. Please check the MIDI connection. "
                                         "Make sure the DSS-1 is powered on.");
        } else {
            // The message after << is evaluated only if the check fails, when there is an error to
            // read.
            ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
        }
        ASSERT_EQ(dialogs.questions.size(), c.question != nullptr ? 1u : 0u);
        if (c.question != nullptr) {
            EXPECT_EQ(dialogs.questions[0].title, "MIDI Test");
            EXPECT_EQ(dialogs.questions[0].message, c.question);
            EXPECT_EQ(dialogs.questions[0].button1, "Set Channel 4");
        }
        ASSERT_EQ(dialogs.infos.size(), c.info != nullptr ? 1u : 0u);
        if (c.info != nullptr) {
            EXPECT_EQ(dialogs.infos[0].message, c.info);
        }
        EXPECT_EQ(stored(SettingsKeys::midiChannel), c.storedAfterOk);
    }
}

TEST_F(MidiSetupTest, TheSendChoicesAreRemembered)
{
    useDevices({"In"}, {"Out"});
    // Finds a toggle by its component ID, so the button's wording can be checked separately.
    auto toggle = [](juce::AlertWindow& window, const char* id) {
        auto* button = dynamic_cast<juce::ToggleButton*>(window.findChildWithID(id));
        EXPECT_NE(button, nullptr) << id;
        return button;
    };
    // Both start as true, the opposite of what is expected, so a callback that did not run fails
    // the checks.
    bool verifyShown = true, backupShown = true;
    runSetup([&](juce::AlertWindow& window) {
        verifyShown = toggle(window, "VerifyAfterSend")->getToggleState();
        backupShown = toggle(window, "BackupBeforeSend")->getToggleState();
        EXPECT_EQ(toggle(window, "VerifyAfterSend")->getButtonText(), "Verify after Send");
        EXPECT_EQ(toggle(window, "BackupBeforeSend")->getButtonText(), "Back up the DSS-1 first");
        toggle(window, "VerifyAfterSend")->setToggleState(true, juce::dontSendNotification);
        toggle(window, "BackupBeforeSend")->setToggleState(true, juce::dontSendNotification);
        return 1;
    });
    EXPECT_FALSE(verifyShown); // off until chosen
    EXPECT_FALSE(backupShown);
    // A choice that is on is stored as "1", one that is off as "0".
    EXPECT_EQ(stored(SettingsKeys::verifyAfterSend), "1");
    EXPECT_EQ(stored(SettingsKeys::backupBeforeSend), "1");

    // A restart shows them as chosen; Cancel keeps them, Ok stores what is shown.
    makeContent();
    runSetup([&](juce::AlertWindow& window) {
        verifyShown = toggle(window, "VerifyAfterSend")->getToggleState();
        backupShown = toggle(window, "BackupBeforeSend")->getToggleState();
        // Switched off and then cancelled, so the file must still say "1".
        toggle(window, "VerifyAfterSend")->setToggleState(false, juce::dontSendNotification);
        return 0;
    });
    EXPECT_TRUE(verifyShown && backupShown);
    EXPECT_EQ(stored(SettingsKeys::verifyAfterSend), "1");
    // Only the backup is switched off here. Ok stores both toggles as shown, so verify stays "1",
    // which also shows that the cancelled change did not linger in the dialog.
    runSetup([&](juce::AlertWindow& window) {
        toggle(window, "BackupBeforeSend")->setToggleState(false, juce::dontSendNotification);
        return 1;
    });
    EXPECT_EQ(stored(SettingsKeys::verifyAfterSend), "1");
    EXPECT_EQ(stored(SettingsKeys::backupBeforeSend), "0");
}
