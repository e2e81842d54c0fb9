// SPDX-License-Identifier: GPL-3.0-or-later
// The real audio output (JuceAuditionOutput): what it opens at the start and what Audio Setup keeps,
// once against this machine's own device kinds and once against a fake kind that counts the devices
// it is asked to open.
#include "AppTestSupport.h"
#include "JuceAuditionOutput.h"
#include "Settings.h"

namespace {

// A kind of device with one output, "Out", that plays as soon as it is started (no thread: the
// audition is never asked for samples).
class FakeDeviceType : public juce::AudioIODeviceType {
public:
    explicit FakeDeviceType(int& opened) : juce::AudioIODeviceType("Fake"), devicesOpened(opened) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray{} : juce::StringArray{"Out"};
    }
    int getDefaultDeviceIndex(bool forInput) const override { return forInput ? -1 : 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr && !asInput ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& outputName, const juce::String&) override
    {
        return outputName == "Out" ? new Device(devicesOpened) : nullptr;
    }

private:
    class Device : public juce::AudioIODevice {
    public:
        explicit Device(int& opened) : juce::AudioIODevice("Out", "Fake"), devicesOpened(opened) {}
        juce::StringArray getOutputChannelNames() override { return {"Left", "Right"}; }
        juce::StringArray getInputChannelNames() override { return {}; }
        juce::Array<double> getAvailableSampleRates() override { return {48000.0}; }
        juce::Array<int> getAvailableBufferSizes() override { return {256}; }
        int getDefaultBufferSize() override { return 256; }
        juce::String open(const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
        {
            ++devicesOpened;
            active = outputs;
            isOpenNow = true;
            return {};
        }
        void close() override { isOpenNow = false; }
        bool isOpen() override { return isOpenNow; }
        void start(juce::AudioIODeviceCallback* callback) override
        {
            callback->audioDeviceAboutToStart(this);
            started = callback;
        }
        void stop() override
        {
            if (started != nullptr)
                started->audioDeviceStopped();
            started = nullptr;
        }
        bool isPlaying() override { return started != nullptr; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return 256; }
        double getCurrentSampleRate() override { return 48000.0; }
        int getCurrentBitDepth() override { return 16; }
        juce::BigInteger getActiveOutputChannels() const override { return active; }
        juce::BigInteger getActiveInputChannels() const override { return {}; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

    private:
        int& devicesOpened;
        juce::BigInteger active;
        bool isOpenNow = false;
        juce::AudioIODeviceCallback* started = nullptr;
    };

    int& devicesOpened;
};

// Answers Audio Setup with the given output (an index into its list) and keeps what the list showed.
std::function<int(juce::AlertWindow&)> chooseOutput(int index, juce::StringArray* items = nullptr, int* shown = nullptr)
{
    return [=](juce::AlertWindow& w) {
        juce::ComboBox* combo = w.getComboBoxComponent("AudioOutput");
        if (combo == nullptr)
            return 0;
        for (int i = 0; items != nullptr && i < combo->getNumItems(); ++i)
            items->add(combo->getItemText(i));
        if (shown != nullptr)
            *shown = combo->getSelectedItemIndex();
        if (index < 0)
            return 0; // Cancel
        combo->setSelectedItemIndex(index);
        return 1;
    };
}

} // namespace

TEST(JuceAuditionOutput, SaysWhetherItPlaysAndKeepsTheChosenOutputInTheSettings)
{
    const juce::File dir = uniqueTempDirectory("tabrel-audio-output");
    juce::PropertiesFile settings(dir.getChildFile("Tabrel.config"), tabrelPropertiesOptions());
    settings.setValue(SettingsKeys::audioDevice, "<DEVICESETUP deviceType=\"No Such Kind\" audioOutputDeviceName=\"Gone\"/>");
    ScriptedDialogs dialogs;
    {
        JuceAuditionOutput output(settings);
        int changes = 0;
        output.onChange = [&] { ++changes; };
        EXPECT_EQ(output.status(), ""); // nothing to say before it is opened
        output.open();
        EXPECT_GE(changes, 1);
        // On a machine without a sound card it says so; with one, it plays and says nothing.
        EXPECT_EQ(output.status().isEmpty(), output.playing()) << output.status();
        if (!output.playing()) {
            EXPECT_TRUE(output.status().startsWith("No audio output"));
        }

        // Audio Setup lists "None" first; Cancel keeps the setting, None is kept as a choice of its own.
        juce::StringArray items;
        dialogs.customAnswers.push_back(chooseOutput(-1, &items));
        output.showSetup(dialogs);
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items[0], "None");
        EXPECT_TRUE(settings.getValue(SettingsKeys::audioDevice).contains("No Such Kind"));
        dialogs.customAnswers.push_back(chooseOutput(0));
        output.showSetup(dialogs);
        EXPECT_EQ(settings.getValue(SettingsKeys::audioDevice), "none");
        EXPECT_FALSE(output.playing());
        EXPECT_TRUE(dialogs.errors.empty());
    }
    dir.deleteRecursively();
}

TEST(JuceAuditionOutput, NoneOpensNoDeviceAtTheNextStartNorWhenAudioSetupIsShown)
{
    const juce::File dir = uniqueTempDirectory("tabrel-audio-none");
    juce::PropertiesFile settings(dir.getChildFile("Tabrel.config"), tabrelPropertiesOptions());
    ScriptedDialogs dialogs;
    int opened = 0;
    {
        // Nothing stored: the default output plays.
        JuceAuditionOutput output(settings, std::make_unique<FakeDeviceType>(opened));
        output.open();
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(output.playing());
        EXPECT_EQ(output.status(), "");
        juce::StringArray items;
        dialogs.customAnswers.push_back(chooseOutput(0, &items));
        output.showSetup(dialogs);
        EXPECT_EQ(items, juce::StringArray({"None", "Fake: Out"}));
        EXPECT_FALSE(output.playing());
        EXPECT_EQ(settings.getValue(SettingsKeys::audioDevice), "none");
    }
    opened = 0;
    {
        // The next start keeps None: neither opening nor Audio Setup opens a device.
        JuceAuditionOutput output(settings, std::make_unique<FakeDeviceType>(opened));
        output.open();
        EXPECT_FALSE(output.playing());
        EXPECT_EQ(output.status(), "No audio output: keys cannot be heard. Choose an output with System > Audio Setup...");
        int shown = -1;
        dialogs.customAnswers.push_back(chooseOutput(-1, nullptr, &shown));
        output.showSetup(dialogs);
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(settings.getValue(SettingsKeys::audioDevice), "none");

        // Choosing the output again plays it and keeps it.
        dialogs.customAnswers.push_back(chooseOutput(1));
        output.showSetup(dialogs);
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(output.playing());
        EXPECT_TRUE(settings.getValue(SettingsKeys::audioDevice).contains("audioOutputDeviceName=\"Out\""))
            << settings.getValue(SettingsKeys::audioDevice);
    }
    opened = 0;
    {
        JuceAuditionOutput output(settings, std::make_unique<FakeDeviceType>(opened));
        output.open();
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(output.playing());
    }
    EXPECT_TRUE(dialogs.errors.empty());
    dir.deleteRecursively();
}
