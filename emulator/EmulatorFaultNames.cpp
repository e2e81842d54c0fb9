// SPDX-License-Identifier: GPL-3.0-or-later
#include "EmulatorFaultNames.h"

#include "ShownText.h"

#include <stdexcept>

namespace {

// Turns fault texts such as "wrong-checksum=3+" into settings of an EmulatorFaults.
// applyEmulatorFault cuts the text at its "=", finds the name in the table of emulatorFaultNames,
// and lets that row's flags decide how the rest is read: refused, as a plain count by countOf, or
// as a strike by strikeOf, which leaves the digits to countOf. Rows and fields are tied together
// only by the name's text, so a new fault needs both a row and a branch in applyEmulatorFault. Bad
// input throws std::invalid_argument before faults is touched.
int countOf(const std::string& given, std::size_t equals, std::size_t end = std::string::npos)
{
    // Without an "=" the count is 1, so plain "echo" strikes the first message.
    if (equals == std::string::npos)
        return 1;
    // end is exclusive. In "echo=3+" equals is 4 and end is 6, so one character, "3", is taken;
    // "echo=" gives an empty text.
    const std::string text = given.substr(equals + 1, end == std::string::npos ? end : end - equals - 1);
    // The order matters: std::stoi runs only on one to six digits, so it can neither throw nor
    // overflow (999999 at most). Signs and spaces are refused, "007" passes as 7, and "0" is
    // refused because a strike of 0 means never.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos
        || std::stoi(text) < 1)
        throw std::invalid_argument("The count of the fault " + given + " must be a whole number from 1.");
    return std::stoi(text);
}

// "NAME", "NAME=K": the k-th alone; "NAME=K+": the k-th and every later one; "NAME=always".
FaultStrike strikeOf(const std::string& given, std::size_t equals)
{
    // Tested before countOf, which would refuse the letters.
    if (equals != std::string::npos && given.substr(equals + 1) == "always")
        return FaultStrike::from(1);
    // The end passed here leaves the "+" out of the digits. "echo=2+" strikes 2, 3, 4 and so on,
    // while "echo=+" leaves no digits and is refused.
    if (equals != std::string::npos && given.ends_with('+'))
        return FaultStrike::from(countOf(given, equals, given.size() - 1));
    return FaultStrike(countOf(given, equals));
}

} // namespace

const std::vector<EmulatorFaultName>& emulatorFaultNames()
{
    // Built once, on the first call, so the returned reference stays valid for later callers. Rows
    // without a fourth value keep repeats false.
    static const std::vector<EmulatorFaultName> names = {
        {"no-answer", false, "answers nothing and stores nothing, as if unplugged"},
        {"no-identity-answer", false, "answers everything but the identity request"},
        {"wrong-checksum", true, "the K-th sample-data dump it sends has a wrong checksum", true},
        {"data-load-error", true, "answers the K-th dump it receives with a data load error, storing nothing", true},
        {"write-error", false, "answers every program write request with a write error"},
        {"cut-replies-short", false, "every reply loses its last three bytes, its F7 among them"},
        {"silent-after", true, "after the K-th message it receives, answers and stores nothing more"},
        {"real-time-noise", false, "mixes MIDI real-time bytes into and between its replies"},
        {"store-wrong-byte", true, "stores the K-th sample-data dump it receives with one byte changed"},
        {"damaged-list", true, "the K-th multisound list it sends has a damaged data byte", true},
        {"damaged-block", true, "the K-th multisound parameter dump it sends has a damaged data byte", true},
        {"wrong-addresses", true, "the K-th sample-data dump it sends holds the words one address on", true},
        {"another-block", true, "answers the K-th multisound request with another multisound's block", true},
        {"wrong-channel", true, "sends its K-th reply on the next MIDI channel", true},
        {"wrong-function", true, "sends its K-th reply with another function code", true},
        {"cut-in-half", true, "its K-th reply loses its second half (an F7 ends the first)", true},
        {"echo", true, "sends the K-th message it receives straight back, as a MIDI Thru loop does", true},
    };
    return names;
}

// Changes only the named fault's field, so calls for several faults add up; for the same fault
// given twice, the last call wins.
void applyEmulatorFault(EmulatorFaults& faults, const std::string& given)
{
    // The first "=" counts: "echo=2=3" has the name "echo" and the count "2=3", which countOf
    // refuses. With no "=", substr takes the whole text as the name.
    const std::size_t equals = given.find('=');
    const std::string name = given.substr(0, equals);
    for (const auto& known : emulatorFaultNames()) {
        if (name != known.name)
            continue;
        // Even "write-error=" is refused. Past this check an uncounted fault has no "=", so
        // countOf below simply gives 1 for it.
        if (!known.counted && equals != std::string::npos)
            throw std::invalid_argument("The fault " + shownName(name) + " takes no count.");
        if (known.repeats) {
            const FaultStrike strike = strikeOf(given, equals);
            // A pointer to member picks the field to set. The last arm has no test of its own, so
            // a repeating row added without an arm here would switch on echo.
            FaultStrike EmulatorFaults::*const field = name == "wrong-checksum"    ? &EmulatorFaults::wrongChecksumInPcmReply
                                                     : name == "data-load-error"   ? &EmulatorFaults::dataLoadErrorOnDump
                                                     : name == "damaged-list"      ? &EmulatorFaults::damagedListData
                                                     : name == "damaged-block"     ? &EmulatorFaults::damagedBlockData
                                                     : name == "wrong-addresses"   ? &EmulatorFaults::wrongSampleAddresses
                                                     : name == "another-block"     ? &EmulatorFaults::anotherBlock
                                                     : name == "wrong-channel"     ? &EmulatorFaults::wrongChannel
                                                     : name == "wrong-function"    ? &EmulatorFaults::wrongFunction
                                                     : name == "cut-in-half"       ? &EmulatorFaults::cutInHalf
                                                                                   : &EmulatorFaults::echo;
            faults.*field = strike;
            return;
        }
        const int count = countOf(given, equals);
        if (name == "no-answer")
            faults.noAnswer = true;
        else if (name == "no-identity-answer")
            faults.noIdentityAnswer = true;
        else if (name == "write-error")
            faults.writeError = true;
        else if (name == "cut-replies-short")
            faults.cutRepliesShort = true;
        else if (name == "silent-after")
            faults.silentAfterMessage = count;
        else if (name == "store-wrong-byte")
            faults.wrongByteStoredFromPcmDump = count;
        else
            faults.realTimeNoise = true;
        return;
    }
    // Reached only when no row matched, since a matching row returns or throws inside the loop.
    throw std::invalid_argument("The emulator knows no fault named " + shownName(name) + ".");
}
