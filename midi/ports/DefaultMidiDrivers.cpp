// SPDX-License-Identifier: GPL-3.0-or-later
#include "DefaultMidiDrivers.h"

#ifdef TABREL_HAVE_RAW_STREAMS
#include "RawStreamDriver.h"
#endif

#ifdef TABREL_HAVE_SERIAL_PORTS
#include "SerialPortDriver.h"
#endif

#ifdef TABREL_HAVE_JUCE_MIDI
#include "JuceMidiDriver.h"
#endif

// Builds a new MidiDrivers and fills it in a fixed order, with the build macros deciding which
// backends exist at all. The includeSystemPorts flag matters only in builds with JUCE MIDI; others
// ignore it.
std::unique_ptr<MidiDrivers> makeDefaultMidiDrivers(std::vector<std::unique_ptr<MidiDriver>> extraBackends,
                                                    bool includeSystemPorts)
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
    // Moved out of the function's own vector, so the drivers object takes over each backend.
    for (auto& backend : extraBackends)
        drivers->add(std::move(backend));
    return drivers;
}
