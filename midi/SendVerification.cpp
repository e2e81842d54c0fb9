// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendVerification.h"

#include "Dss1Protocol.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A name as it goes out: its first 8 bytes, a shorter one filled with spaces.
std::string sentName(const std::string& name)
{
    // Taking the substring from position 0 works even on an empty name, so no length check is
    // needed. "BASS" goes out as "BASS" and four spaces, and a ten-letter name loses its last two
    // letters.
    std::string wire = name.substr(0, Program::kNameLength);
    wire.resize(Program::kNameLength, ' ');
    return wire;
}

// A program block as it goes out: its first 80 bytes, a shorter one filled with zeros.
ByteVector sentParams(const ByteVector& params)
{
    // The smaller of the two sizes keeps the copy inside a short block; the resize then adds the
    // missing zeros.
    ByteVector wire(params.begin(), params.begin() + static_cast<std::ptrdiff_t>(std::min(params.size(), Program::kParamsSize)));
    wire.resize(Program::kParamsSize, 0);
    return wire;
}

// The first index at which two byte runs differ (the shorter length when one is a prefix of the
// other), or nothing when they are alike.
std::optional<std::size_t> firstDifferentByte(const ByteVector& a, const ByteVector& b)
{
    // With both ends given, the scan stops at the end of the shorter run instead of reading past
    // it. {1, 2, 3} against {1, 2} stops at index 2, where only one side has ended, so 2 is
    // returned.
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end() && ib == b.end())
        return std::nullopt;
    return static_cast<std::size_t>(ia - a.begin());
}

// Walks to the end of the longer list, so that both a lost entry and an extra one are found. The
// two size checks come before any comparison because past the shorter list only one side may be
// indexed.
std::optional<std::string> listDifference(const System& sent, const System& readBack)
{
    const auto& ours = sent.multisoundList;
    const auto& theirs = readBack.multisoundList;
    for (std::size_t k = 0; k < std::max(ours.size(), theirs.size()); ++k) {
        const std::string number = "multisound list entry " + std::to_string(k + 1);
        if (k >= theirs.size())
            return number + " (" + sentName(ours[k].name) + ") is missing from the DSS-1's list.";
        if (k >= ours.size())
            return number + " (" + theirs[k].name + ") is in the DSS-1's list but was not sent.";
        // Only our name is brought to its 8-byte form: the one read back was cut from the reply at
        // that width and keeps its padding.
        if (sentName(ours[k].name) != theirs[k].name || ours[k].length != theirs[k].length)
            return number + " is " + theirs[k].name + " of " + std::to_string(theirs[k].length) + " words, not "
                   + sentName(ours[k].name) + " of " + std::to_string(ours[k].length) + " words as sent.";
    }
    return std::nullopt;
}

// The block is compared before the sample data because the number of bytes to compare is taken
// from it. startAddress is the word address at which this multisound begins in the DSS-1's memory.
std::optional<std::string> multisoundDifference(const Multisound& ours, const Multisound& theirs, std::size_t number,
                                                int startAddress)
{
    const std::string which = "multisound " + std::to_string(number + 1) + " (" + ours.name() + ")";
    if (const auto byte = firstDifferentByte(ours.params, theirs.params))
        return "the block of " + which + " differs from byte " + std::to_string(*byte) + " on.";
    // The blocks are alike, so are the lengths: the sample data sent is 2 bytes a word of it.
    const auto bytes = 2 * static_cast<std::size_t>(std::max(ours.lengthInWords(), 0));
    // A negative length was raised to 0 before it could turn into a huge unsigned count. Data held
    // beyond the length is left out of the comparison, and a buffer shorter than the length ends
    // its own range early, which then shows as a difference.
    const ByteVector& sent = ours.pcmData();
    const ByteVector& read = theirs.pcmData();
    const auto sentEnd = sent.begin() + static_cast<std::ptrdiff_t>(std::min(bytes, sent.size()));
    const auto readEnd = read.begin() + static_cast<std::ptrdiff_t>(std::min(bytes, read.size()));
    const auto [is, ir] = std::mismatch(sent.begin(), sentEnd, read.begin(), readEnd);
    if (is == sentEnd && ir == readEnd)
        return std::nullopt;
    // Two bytes make a word, so a difference in either byte names the same word: bytes 6 and 7
    // both give word 3, reported as 1003 when the multisound starts at 1000.
    const auto word = static_cast<std::size_t>(is - sent.begin()) / 2;
    return "the sample data of " + which + " differs from word address "
           + std::to_string(static_cast<std::size_t>(startAddress) + word) + " on.";
}

[[noreturn]] void fail(const std::string& difference)
{
    throw std::runtime_error("Verify failed: " + difference);
}

} // namespace

// Goes by the sent programs and stops at the first difference, the name of each before its
// parameters. What was read back is compared as it came, so a block that is not exactly 80 bytes
// long differs too.
std::optional<std::string> sentProgramsDifference(const System& sent, const System& readBack)
{
    for (std::size_t k = 0; k < sent.programs.size(); ++k) {
        const Program& ours = sent.programs[k];
        const std::string which = "program " + std::to_string(k + 1) + " (" + sentName(ours.name) + ")";
        if (k >= readBack.programs.size())
            return which + " is missing.";
        const Program& theirs = readBack.programs[k];
        if (sentName(ours.name) != theirs.name)
            return which + " is named " + theirs.name + " in the DSS-1.";
        if (const auto byte = firstDifferentByte(sentParams(ours.params), theirs.params))
            return which + " differs from parameter byte " + std::to_string(*byte) + " on.";
    }
    return std::nullopt;
}

std::optional<std::string> sentSystemDifference(const SystemImage& sent, const SystemImage& readBack)
{
    // The list goes first because the later steps build on it: once it matches, both sides have
    // the same number of entries with the same names and lengths.
    if (auto difference = listDifference(sent, readBack))
        return difference;
    if (auto difference = sentProgramsDifference(sent, readBack))
        return difference;
    // Multisounds lie one after the other in memory, so the start of each is the sum of the
    // lengths before it: after 1000 and 500 words the third starts at 1500.
    int address = 0;
    // Multisounds beyond the list are not compared, as a send goes by the list and leaves them
    // out. The sent pointers are used without a null check, since SystemImage::send refuses an
    // image with a null one.
    for (std::size_t i = 0; i < sent.multisoundList.size() && i < sent.multisounds.size(); ++i) {
        if (i >= readBack.multisounds.size() || readBack.multisounds[i] == nullptr)
            return "multisound " + std::to_string(i + 1) + " (" + sent.multisounds[i]->name() + ") did not come back.";
        if (auto difference = multisoundDifference(*sent.multisounds[i], *readBack.multisounds[i], i, address))
            return difference;
        address += sent.multisounds[i]->lengthInWords();
    }
    return std::nullopt;
}

bool verifySentSystem(const SystemImage& sent, Dss1Protocol& protocol, ProgressCallback progress)
{
    // Receiving into a fresh image leaves the sent one untouched for the comparison and starts
    // with no multisounds, which receive appends to.
    SystemImage readBack;
    if (!readBack.receive(protocol, std::move(progress)))
        return false;
    if (const auto difference = sentSystemDifference(sent, readBack))
        fail(*difference);
    return true;
}

bool verifySentPrograms(const System& sent, Dss1Protocol& protocol, ProgressCallback progress)
{
    // A plain System is enough here: neither the multisound list nor sample data is requested, so
    // a difference in those goes unreported.
    System readBack;
    if (!readBack.receivePrograms(protocol, std::move(progress)))
        return false;
    if (const auto difference = sentProgramsDifference(sent, readBack))
        fail(*difference);
    return true;
}
