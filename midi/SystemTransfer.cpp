// SPDX-License-Identifier: GPL-3.0-or-later
// Moving a whole System between the DSS-1 and a SystemImage: receive and send orders.
#include "System.h"
#include "ShownText.h"

#include "Dss1Protocol.h"
#include "MidiSafeBytes.h"
#include "ProgressAdapters.h"
#include "SplitValue.h"

#include <stdexcept>

namespace {

constexpr std::uint32_t kProgramUnits = 80 * 32;
constexpr std::uint32_t kNameListUnits = 8 * 32;
// 8 bytes of name followed by 6 bytes of split length.
constexpr std::size_t kListEntrySize = 14;

} // namespace

// The list has to come first, since it tells how many multisounds to ask for. On a stop or an
// error the image keeps the parts that had already arrived, so the caller should use it only after
// true.
bool SystemImage::receive(Dss1Protocol& protocol, ProgressCallback progress)
{
    protocol.sendTransferStart();
    // The adapter refers to this image, not to a copy, so its estimate follows the list as soon as
    // that is filled in.
    if (!receiveListAndPrograms(protocol, listEstimateProgress(*this, progress)))
        return false;

    // Both sizes are taken only now because they depend on the list just received. The progress of
    // the multisounds continues from base, where the list and programs ended.
    const std::uint32_t base = static_cast<std::uint32_t>(transferSize());
    const std::uint32_t total = totalTransferUnits(*this);
    std::uint32_t acc = 0;
    const ProgressCallback perMultisound = accumulatingProgress(progress, base, acc, total);
    int address = 0;
    const auto count = static_cast<std::uint8_t>(multisoundList.size());
    for (std::uint8_t i = 0; i < count; ++i) {
        auto multisound = std::make_unique<Multisound>();
        if (!multisound->receive(protocol, i, address, perMultisound))
            return false; // the multisound in progress is dropped
        // The length is read before the move, which leaves the local pointer null. Starting from
        // an empty image, multisounds[i] then belongs to multisoundList[i].
        address += multisound->lengthInWords();
        multisounds.push_back(std::move(multisound));
    }
    if (progress)
        progress("Done", total, total, true);
    return true;
}

// The sample data goes out first, then the list and the programs. sendAsChosenTimed counts the
// progress calls made here to tell whether anything has been written, so moving, adding or
// removing a call changes its answer.
bool SystemImage::send(Dss1Protocol& protocol, ProgressCallback progress)
{
    // Checked before anything goes out: a list entry without its multisound cannot be sent.
    if (multisounds.size() < multisoundList.size())
        throw std::runtime_error("The System is incomplete: its multisound list names "
                                 + std::to_string(multisoundList.size()) + " multisounds but only "
                                 + std::to_string(multisounds.size()) + " are present.");
    if (multisoundList.size() > Dss1Protocol::kMaxMultisounds)
        throw std::runtime_error("The System's multisound list has more than the 16 entries a DSS-1 holds.");
    for (std::size_t i = 0; i < multisoundList.size(); ++i) {
        const Multisound* multisound = multisounds[i].get();
        if (multisound == nullptr)
            throw std::runtime_error("The System is incomplete: one of its multisounds is missing.");
        // The block's size is tested first, so the length is asked only of a block with a full
        // header. A length of 1000 words needs at least 2000 bytes of data; more is accepted.
        if (multisound->params.size() < MultisoundLayout::kHeaderSize
            || multisound->pcmSize() < 2 * static_cast<std::size_t>(multisound->lengthInWords()))
            throw std::runtime_error("The multisound " + shownName(multisound->name())
                                     + " is damaged: its sample data is shorter than its length.");
    }
    // A byte of 0x80 or above would end its message on the wire and the send would fail midway,
    // the instrument's memory half overwritten: such a System is refused before anything goes out.
    if (const auto found = findByteMidiCannotCarry(*this))
        throw std::runtime_error(*found);

    protocol.sendTransferStart();
    if (totalWords() > kMaxSystemWords)
        throw std::runtime_error("The System's data is too large to fit into a standard DSS-1.");

    const std::uint32_t total = totalTransferUnits(*this);
    // A named variable because the adapter keeps a reference to it: a literal 0 would be a
    // temporary, gone before the first progress call.
    const std::uint32_t zero = 0;
    std::uint32_t acc = 0;
    const ProgressCallback perMultisound = accumulatingProgress(progress, zero, acc, total);
    int address = 0;
    const auto count = static_cast<std::uint8_t>(multisoundList.size());
    for (std::uint8_t i = 0; i < count; ++i) {
        // A stop here leaves the multisounds sent so far in the DSS-1, without the list and
        // programs that go with them.
        if (!multisounds[i]->send(protocol, i, address, perMultisound))
            return false;
        address += multisounds[i]->lengthInWords();
    }
    // By now acc holds the units of all multisounds sent, so the list and programs continue the
    // same count from there.
    if (!sendListAndPrograms(protocol, offsetProgress(progress, acc, total)))
        return false;
    protocol.selectFirstProgram();
    // The result of this last call is ignored, as nothing is left to stop.
    if (progress)
        progress("Done", total, total, true);
    return true;
}

bool System::receiveListAndPrograms(Dss1Protocol& protocol, ProgressCallback progress)
{
    // Cleared before the first report: receiveMultisoundList appends to the list, and the estimate
    // made by receive takes an empty list to mean that the size is not yet known.
    multisoundList.clear();
    if (progress && !progress("Multisound list", 0, kProgramUnits + 264, false))
        return false;
    receiveMultisoundList(protocol);
    // Has to follow the list's arrival, as the size includes its entries. Three entries make 42
    // list bytes, and the programs are counted from there.
    const std::uint32_t total = static_cast<std::uint32_t>(transferSize());
    const std::uint32_t listBytes = static_cast<std::uint32_t>(kListEntrySize * multisoundList.size());
    return receivePrograms(protocol, offsetProgress(progress, listBytes, total));
}

// Reports once before the list goes out, and sendPrograms reports next, after it. For a System
// without multisounds, a second call therefore means that the list has been written.
bool System::sendListAndPrograms(Dss1Protocol& protocol, ProgressCallback progress)
{
    const std::uint32_t total = static_cast<std::uint32_t>(transferSize());
    const std::uint32_t listBytes = static_cast<std::uint32_t>(kListEntrySize * multisoundList.size());
    if (progress && !progress("Multisound list", 0, total, false))
        return false;
    sendMultisoundList(protocol);
    return sendPrograms(protocol, offsetProgress(progress, listBytes, total));
}

void System::receiveMultisoundList(Dss1Protocol& protocol)
{
    const ByteVector bytes = protocol.requestMultisoundList();
    const std::size_t count = bytes[0];
    for (std::size_t k = 0; k < count; ++k) {
        // The count byte comes first, so entry k starts at 1 + 14 * k: the third at byte 29, with
        // its length at byte 37.
        const std::uint8_t* entry = bytes.data() + 1 + kListEntrySize * k;
        MultisoundListEntry listEntry;
        listEntry.name.assign(entry, entry + 8);
        listEntry.length = readSplitValue(entry + 8);
        multisoundList.push_back(std::move(listEntry));
    }
}

void System::sendMultisoundList(Dss1Protocol& protocol)
{
    if (multisoundList.size() > Dss1Protocol::kMaxMultisounds)
        throw std::runtime_error("The System's multisound list has more than the 16 entries a DSS-1 holds.");
    // The limit checked above also makes the count fit its single byte. With 2 entries the message
    // grows to 1 + 2 * 14 = 29 bytes.
    const auto count = static_cast<std::uint8_t>(multisoundList.size());
    ByteVector bytes{count};
    for (const auto& entry : multisoundList) {
        // Each name takes exactly 8 bytes, cut or filled with spaces, so that the length after it
        // stays at its fixed place.
        for (std::size_t i = 0; i < 8; ++i)
            bytes.push_back(i < entry.name.size() ? static_cast<std::uint8_t>(entry.name[i]) : ' ');
        std::uint8_t split[6];
        writeSplitValue(split, entry.length);
        bytes.insert(bytes.end(), split, split + 6);
    }
    protocol.dumpMultisoundList(count, bytes);
}

bool System::receivePrograms(Dss1Protocol& protocol, ProgressCallback progress)
{
    constexpr std::uint32_t total = kProgramUnits + kNameListUnits;
    if (progress && !progress("Program name list", 0, total, false))
        return false;
    const std::vector<std::string> names = protocol.requestProgramNames();
    // Bounded by both sizes: if fewer names arrive, the remaining programs keep what they held.
    // The count runs from 256 + 80 = 336 for the first program to 2816, the total, for the 32nd,
    // each reported before its block is requested.
    for (std::uint8_t k = 0; k < names.size() && k < programs.size(); ++k) {
        if (progress && !progress("Program: " + names[k], kNameListUnits + 80u * (k + 1u), total, false))
            return false;
        // The block is fetched before the name is stored, so a request that throws leaves this
        // program's old name and parameters together.
        ByteVector params = protocol.requestProgram(k);
        programs[k].name = names[k];
        programs[k].params = std::move(params);
    }
    return true;
}

bool System::sendPrograms(Dss1Protocol& protocol, ProgressCallback progress)
{
    constexpr std::uint32_t total = kProgramUnits + kNameListUnits;
    for (std::uint8_t k = 0; k < programs.size(); ++k) {
        // Reports the bytes of the programs already written: 0 for the first, 2480 for the 32nd. A
        // stop comes before program k is written, so the DSS-1 then holds the new programs before
        // k and its old ones from k on.
        if (progress && !progress("Program: " + programs[k].name, 80u * k, total, false))
            return false;
        protocol.writeProgram(k, programs[k].name, programs[k].params);
    }
    return true;
}
