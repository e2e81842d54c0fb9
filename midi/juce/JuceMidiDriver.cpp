#include "JuceMidiDriver.h"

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

class JuceOutput : public MidiOutputConnection {
public:
    explicit JuceOutput(const juce::String& identifier)
    {
        output_ = juce::MidiOutput::openDevice(identifier);
        if (output_ == nullptr)
            throw MidiOpenError(MidiOpenFailure::unknown);
    }

    // JUCE hands the message to the system before it returns.
    bool send(const std::uint8_t* data, std::size_t size) override
    {
        if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            return false;
        output_->sendMessageNow(juce::MidiMessage(data, static_cast<int>(size)));
        return true;
    }
    bool waitSent(Clock::time_point) override { return true; }

private:
    std::unique_ptr<juce::MidiOutput> output_;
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
