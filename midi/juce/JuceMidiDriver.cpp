// SPDX-License-Identifier: GPL-3.0-or-later
#include "JuceMidiDriver.h"

#include "SendThread.h"

#include <juce_audio_devices/juce_audio_devices.h>

#ifdef TABREL_SILENCE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace {

#ifdef TABREL_SILENCE_ALSA
// ALSA prints its own errors on stderr (for instance on a machine without a sequencer device);
// what it reports reaches the program as an empty device list or a failed open instead.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

std::vector<std::string> namesOf(const juce::Array<juce::MidiDeviceInfo>& devices)
{
    std::vector<std::string> names;
    for (const auto& device : devices)
        names.push_back(device.name.toStdString());
    return names;
}

// JUCE calls back on a system thread; the bytes go to the receiver, which takes its own lock.
class JuceInput : public MidiInputConnection, private juce::MidiInputCallback {
public:
    explicit JuceInput(const juce::String& identifier)
    {
        input_ = juce::MidiInput::openDevice(identifier, this);
        if (input_ == nullptr)
            throw MidiOpenError(MidiOpenFailure::unknown);
        input_->start();
    }
    ~JuceInput() override
    {
        input_->stop();
        input_.reset();
    }

private:
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        receiver_.deliver(message.getRawData(), static_cast<std::size_t>(message.getRawDataSize()));
    }

    std::unique_ptr<juce::MidiInput> input_;
};

bool listedAsOutput(const juce::String& identifier)
{
    for (const auto& device : juce::MidiOutput::getAvailableDevices())
        if (device.identifier == identifier)
            return true;
    return false;
}

// JUCE's sendMessageNow says nothing of how the message fared, and may block: on Windows until
// the driver hands the message back, however long that takes. So the message goes through a
// send thread that the port's time-out can give up on, and a device that is no longer there (an
// interface unplugged, whose messages the system drops without a word) counts as a failed send.
class JuceOutput : public MidiOutputConnection {
public:
    explicit JuceOutput(const juce::String& identifier)
    {
        std::shared_ptr<juce::MidiOutput> output(juce::MidiOutput::openDevice(identifier).release());
        if (output == nullptr)
            throw MidiOpenError(MidiOpenFailure::unknown);
        sender_ = std::make_unique<SendThread>([output, identifier](const std::vector<std::uint8_t>& message) {
            if (!listedAsOutput(identifier))
                return false;
            output->sendMessageNow(juce::MidiMessage(message.data(), static_cast<int>(message.size())));
            return listedAsOutput(identifier);
        });
    }

    bool send(const std::uint8_t* data, std::size_t size) override
    {
        if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            return false;
        return sender_->start(data, size);
    }
    bool waitSent(Clock::time_point until) override { return sender_->waitSent(until); }
    bool sendFailed() override { return sender_->failed(); }

private:
    std::unique_ptr<SendThread> sender_;
};

} // namespace

JuceMidiDriver::JuceMidiDriver()
{
#ifdef TABREL_SILENCE_ALSA
    snd_lib_error_set_handler(ignoreAlsaError);
#endif
}

std::vector<std::string> JuceMidiDriver::inputNames()
{
    return namesOf(juce::MidiInput::getAvailableDevices());
}

std::vector<std::string> JuceMidiDriver::outputNames()
{
    return namesOf(juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiInputConnection> JuceMidiDriver::openInput(std::size_t index)
{
    const auto devices = juce::MidiInput::getAvailableDevices();
    if (index >= static_cast<std::size_t>(devices.size()))
        throw MidiOpenError(MidiOpenFailure::badDeviceId);
    return std::make_unique<JuceInput>(devices[static_cast<int>(index)].identifier);
}

std::unique_ptr<MidiOutputConnection> JuceMidiDriver::openOutput(std::size_t index)
{
    const auto devices = juce::MidiOutput::getAvailableDevices();
    if (index >= static_cast<std::size_t>(devices.size()))
        throw MidiOpenError(MidiOpenFailure::badDeviceId);
    return std::make_unique<JuceOutput>(devices[static_cast<int>(index)].identifier);
}
