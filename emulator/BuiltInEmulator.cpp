#include "BuiltInEmulator.h"

#include "Dss1Emulator.h"
#include "EmulatorMidiDriver.h"

std::vector<std::unique_ptr<MidiDriver>> builtInEmulatorBackend()
{
    return emulatorBackend(std::make_shared<Dss1Emulator>());
}
