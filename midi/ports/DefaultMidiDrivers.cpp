#include "DefaultMidiDrivers.h"

#include "EmulatorMidiDriver.h"

#ifdef TABREL_HAVE_RAW_STREAMS
#include "RawStreamDriver.h"
#endif

#ifdef TABREL_HAVE_SERIAL_PORTS
#include "SerialPortDriver.h"
#endif

#ifdef TABREL_HAVE_JUCE_MIDI
#include "JuceMidiDriver.h"
#endif

std::unique_ptr<MidiDrivers> makeDefaultMidiDrivers(std::shared_ptr<Dss1Emulator> emulator, bool includeSystemPorts)
{
    auto drivers = std::make_unique<MidiDrivers>();
#ifdef TABREL_HAVE_JUCE_MIDI
    if (includeSystemPorts)
        drivers->add(std::make_unique<JuceMidiDriver>());
#else
    (void)includeSystemPorts;
#endif
#ifdef TABREL_HAVE_RAW_STREAMS
    drivers->add(std::make_unique<RawStreamDriver>());
#endif
#ifdef TABREL_HAVE_SERIAL_PORTS
    drivers->add(std::make_unique<SerialPortDriver>());
#endif
    drivers->add(std::make_unique<EmulatorMidiDriver>(std::move(emulator)));
    return drivers;
}
