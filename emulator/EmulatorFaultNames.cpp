// SPDX-License-Identifier: GPL-3.0-or-later
#include "EmulatorFaultNames.h"

#include "ShownText.h"

#include <stdexcept>

namespace {

int countOf(const std::string& given, std::size_t equals)
{
    if (equals == std::string::npos)
        return 1;
    const std::string text = given.substr(equals + 1);
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos
        || std::stoi(text) < 1)
        throw std::invalid_argument("The count of the fault " + given + " must be a whole number from 1.");
    return std::stoi(text);
}

} // namespace

const std::vector<EmulatorFaultName>& emulatorFaultNames()
{
    static const std::vector<EmulatorFaultName> names = {
        {"no-answer", false, "answers nothing and stores nothing, as if unplugged"},
        {"no-identity-answer", false, "answers everything but the identity request"},
        {"wrong-checksum", true, "the K-th sample-data dump it sends has a wrong checksum"},
        {"data-load-error", true, "answers the K-th dump it receives with a data load error, storing nothing"},
        {"write-error", false, "answers every program write request with a write error"},
        {"cut-replies-short", false, "every reply loses its last three bytes, its F7 among them"},
        {"silent-after", true, "after the K-th message it receives, answers and stores nothing more"},
        {"real-time-noise", false, "mixes MIDI real-time bytes into and between its replies"},
    };
    return names;
}

void applyEmulatorFault(EmulatorFaults& faults, const std::string& given)
{
    const std::size_t equals = given.find('=');
    const std::string name = given.substr(0, equals);
    for (const auto& known : emulatorFaultNames()) {
        if (name != known.name)
            continue;
        if (!known.counted && equals != std::string::npos)
            throw std::invalid_argument("The fault " + shownName(name) + " takes no count.");
        const int count = countOf(given, equals);
        if (name == "no-answer")
            faults.noAnswer = true;
        else if (name == "no-identity-answer")
            faults.noIdentityAnswer = true;
        else if (name == "wrong-checksum")
            faults.wrongChecksumInPcmReply = count;
        else if (name == "data-load-error")
            faults.dataLoadErrorOnDump = count;
        else if (name == "write-error")
            faults.writeError = true;
        else if (name == "cut-replies-short")
            faults.cutRepliesShort = true;
        else if (name == "silent-after")
            faults.silentAfterMessage = count;
        else
            faults.realTimeNoise = true;
        return;
    }
    throw std::invalid_argument("The emulator knows no fault named " + shownName(name) + ".");
}
