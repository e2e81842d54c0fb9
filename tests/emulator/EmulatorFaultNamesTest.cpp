// SPDX-License-Identifier: GPL-3.0-or-later
// The emulator's faults by name, as `tabrel-cli emulate --fault` takes them.
#include "EmulatorFaultNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Turns fault names into settings and compares the result with the same setting made by hand. A
// table pairs each spelling with a function that sets the expected field, and the table is then
// held against the published list of names, so a name added there without a case here fails. A
// second test feeds in malformed spellings, which must throw and leave the settings untouched.
TEST(EmulatorFaultNames, EachNameSetsItsFault)
{
    // A counted fault named without a number means 1. For faults that can repeat, "=3+" means from
    // the third on and "=always" the same as from the first.
    const std::vector<std::pair<std::string, std::function<void(EmulatorFaults&)>>> cases = {
        {"no-answer", [](EmulatorFaults& f) { f.noAnswer = true; }},
        {"no-identity-answer", [](EmulatorFaults& f) { f.noIdentityAnswer = true; }},
        {"wrong-checksum", [](EmulatorFaults& f) { f.wrongChecksumInPcmReply = 1; }},
        {"wrong-checksum=3", [](EmulatorFaults& f) { f.wrongChecksumInPcmReply = 3; }},
        {"data-load-error=12", [](EmulatorFaults& f) { f.dataLoadErrorOnDump = 12; }},
        {"write-error", [](EmulatorFaults& f) { f.writeError = true; }},
        {"cut-replies-short", [](EmulatorFaults& f) { f.cutRepliesShort = true; }},
        {"silent-after=10", [](EmulatorFaults& f) { f.silentAfterMessage = 10; }},
        {"real-time-noise", [](EmulatorFaults& f) { f.realTimeNoise = true; }},
        {"store-wrong-byte=2", [](EmulatorFaults& f) { f.wrongByteStoredFromPcmDump = 2; }},
        // The faults that spoil replies strike once, the K-th, or from the K-th on.
        {"damaged-list", [](EmulatorFaults& f) { f.damagedListData = 1; }},
        {"damaged-block=always", [](EmulatorFaults& f) { f.damagedBlockData = FaultStrike::from(1); }},
        {"wrong-addresses=3+", [](EmulatorFaults& f) { f.wrongSampleAddresses = FaultStrike::from(3); }},
        {"another-block=2", [](EmulatorFaults& f) { f.anotherBlock = 2; }},
        {"wrong-channel", [](EmulatorFaults& f) { f.wrongChannel = 1; }},
        {"wrong-function=always", [](EmulatorFaults& f) { f.wrongFunction = FaultStrike::from(1); }},
        {"cut-in-half=4", [](EmulatorFaults& f) { f.cutInHalf = 4; }},
        {"echo=3+", [](EmulatorFaults& f) { f.echo = FaultStrike::from(3); }},
        {"wrong-checksum=always", [](EmulatorFaults& f) { f.wrongChecksumInPcmReply = FaultStrike::from(1); }},
    };
    for (const auto& [given, set] : cases) {
        EmulatorFaults expected;
        set(expected);
        // Both sides start from defaults and are compared whole, so a name that also changed some
        // other field would fail.
        EmulatorFaults faults;
        applyEmulatorFault(faults, given);
        EXPECT_EQ(faults, expected) << given;
    }
    // Every name that --help lists is tried above.
    for (const auto& fault : emulatorFaultNames()) {
        bool tried = false;
        // The part before "=" is the name, so "wrong-checksum=3" counts for "wrong-checksum".
        // Without "=", find returns npos and substr keeps the whole text.
        for (const auto& [given, set] : cases)
            tried = tried || given.substr(0, given.find('=')) == fault.name;
        EXPECT_TRUE(tried) << fault.name;
    }

    // The second call must add to what the first one set, not start again from defaults.
    EmulatorFaults both; // several faults together
    applyEmulatorFault(both, "write-error");
    applyEmulatorFault(both, "real-time-noise");
    EXPECT_TRUE(both.writeError && both.realTimeNoise);
}

TEST(EmulatorFaultNames, BadNamesAndCountsAreRefused)
{
    // Covers an unknown or empty name, wrong case, a count on a plain switch, and counts that are
    // zero, missing, negative, not a number or too large. "silent-after" takes a single count, so
    // "2+" is refused there although "echo=3+" is valid.
    for (const char* given : {"unplugged", "", "write-error=2", "silent-after=0", "silent-after=", "silent-after=x",
                             "silent-after=-1", "wrong-checksum=9999999", "Write-Error", "silent-after=2+",
                             "echo=+", "echo=0+", "echo=always+", "echo=2++", "write-error=always"}) {
        EmulatorFaults faults;
        EXPECT_THROW(applyEmulatorFault(faults, given), std::invalid_argument) << given;
        EXPECT_EQ(faults, EmulatorFaults{}) << given;
    }
}

} // namespace
