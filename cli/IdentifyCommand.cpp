// SPDX-License-Identifier: GPL-3.0-or-later
// tabrel-cli identify [--in NAME] [--out NAME] [--json]: which DSS-1 is on the ports, without
// writing to it: its channel, its program names and its multisound list.
#include "Commands.h"

#include "CliSupport.h"
#include "InstrumentIdentity.h"
#include "MidiCommandOptions.h"
#include "MidiCommandSession.h"

#include <iostream>
#include <sstream>

namespace {

void printText(const InstrumentIdentity& identity, std::ostream& out)
{
    out << "DSS-1 on MIDI channel " << identity.channel + 1 << "\n\nPrograms:\n";
    for (std::size_t p = 0; p < identity.programNames.size(); ++p)
        out << "  " << p + 1 << " " << jsonQuoted(identity.programNames[p]) << "\n";
    out << "\nMultisound list (number, name, length in words):\n";
    for (std::size_t e = 0; e < identity.multisoundList.size(); ++e)
        out << "  " << e << " " << jsonQuoted(identity.multisoundList[e].name) << " " << identity.multisoundList[e].length
            << "\n";
}

void printJson(const InstrumentIdentity& identity, std::ostream& out)
{
    out << "{\"channel\":" << identity.channel + 1 << ",\"programs\":[";
    for (std::size_t p = 0; p < identity.programNames.size(); ++p)
        out << (p ? "," : "") << "{\"name\":" << jsonQuoted(identity.programNames[p]) << "}";
    out << "],\"multisoundList\":[";
    for (std::size_t e = 0; e < identity.multisoundList.size(); ++e)
        out << (e ? "," : "") << "{\"name\":" << jsonQuoted(identity.multisoundList[e].name)
            << ",\"length\":" << identity.multisoundList[e].length << "}";
    out << "]}\n";
}

} // namespace

int runIdentify(const CommandArgs& args)
{
    const auto options = midiCommandOptions(args);
    if (!options)
        return args.usageError();
    MidiCommandSession session(options->inputDevice, options->outputDevice);
    const InstrumentIdentity identity = identifyInstrument(
        session.protocol(),
        "Could not communicate with the DSS-1. Please check the MIDI connection. Make sure the DSS-1 is powered on.");
    // Written whole once complete, so a failure never leaves half an answer on standard output.
    std::ostringstream text;
    if (options->flags.count("--json") != 0)
        printJson(identity, text);
    else
        printText(identity, text);
    std::cout << text.str() << std::flush;
    return std::cout ? 0 : 1;
}
