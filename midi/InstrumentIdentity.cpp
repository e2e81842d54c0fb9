// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentIdentity.h"

#include "Dss1Protocol.h"
#include "ProgramsOnlySend.h"

#include <stdexcept>

// Probes for the channel first and throws noAnswer if none is found, before either list is
// requested.
InstrumentIdentity identifyInstrument(Dss1Protocol& protocol, const std::string& noAnswer)
{
    const std::optional<std::uint8_t> channel = protocol.identifyChannel();
    if (!channel)
        throw std::runtime_error(noAnswer);
    // Set before the list requests, which go out on it.
    protocol.channel = *channel;
    InstrumentIdentity identity;
    identity.channel = *channel;
    identity.programNames = protocol.requestProgramNames();
    identity.multisoundList = receiveInstrumentMultisoundList(protocol);
    return identity;
}
