// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendChoices.h"

#include "Dss1Protocol.h"
#include "ProgramsOnlySend.h"
#include "ProgressAdapters.h"
#include "SendVerification.h"
#include "TransferClock.h"

#include <stdexcept>

namespace {

constexpr std::uint32_t kProgramsUnits = 80 * 32;
constexpr std::uint32_t kNameListUnits = 8 * 32;

// One phase of the Send (the writing, the read-back) as a share of the whole progress: its calls
// are scaled into [base, base + share) of total, counted, and never the last (done) call, which
// comes once every phase has ended. Its own clock places the phase's calls, after the bytes of the
// phases before it, for the time left of the whole Send (the time shown last is kept through a
// call the clock cannot place). Without a user's callback it only counts.
struct Phase {
    std::uint32_t base = 0, share = 0;
    std::string prefix;
    TransferClock clock;
    std::uint64_t bytesBefore = 0;
};

ProgressCallback phaseProgress(const TimedProgressCallback& callback, Phase phase, std::uint32_t total,
                               std::uint64_t allBytes, std::string& shown, int& calls)
{
    return [&callback, phase = std::move(phase), total, allBytes, &shown, &calls](std::string message, std::uint32_t current,
                                                                               std::uint32_t stepTotal, bool) {
        ++calls;
        if (!callback)
            return true;
        if (const auto done = phase.clock.bytesDone(message, current)) {
            const std::uint64_t moved = std::min(phase.bytesBefore + *done, allBytes);
            shown = timeLeftText(static_cast<double>(allBytes - moved) / kMidiBytesPerSecond);
        }
        const std::uint64_t scaled = stepTotal == 0 ? 0 : std::uint64_t{current} * phase.share / stepTotal;
        return callback(phase.prefix + message,
                        phase.base + static_cast<std::uint32_t>(std::min<std::uint64_t>(scaled, phase.share)), total, false,
                        shown);
    };
}

} // namespace

std::string partlySentNote(const std::optional<std::string>& backupName)
{
    std::string note = "The DSS-1 now holds only part of the System. Send the System again to complete it";
    if (backupName)
        note += ", or send the System \"" + *backupName + "\" to restore what it held before";
    return note + ".";
}

SendOutcome sendAsChosen(SystemImage& image, Dss1Protocol& protocol, const SendChoices& choices, ProgressCallback progress)
{
    TimedProgressCallback timed;
    if (progress)
        timed = [progress = std::move(progress)](std::string message, std::uint32_t current, std::uint32_t total, bool done,
                                                 const std::string&) { return progress(std::move(message), current, total, done); };
    return sendAsChosenTimed(image, protocol, choices, timed);
}

SendOutcome sendAsChosenTimed(SystemImage& image, Dss1Protocol& protocol, const SendChoices& choices,
                              const TimedProgressCallback& progress)
{
    const std::uint32_t listUnits = static_cast<std::uint32_t>(14 * image.multisoundList.size());
    const std::uint32_t writeUnits = choices.programsOnly ? listUnits + kProgramsUnits : totalTransferUnits(image);
    const std::uint32_t readUnits =
        !choices.verify ? 0 : choices.programsOnly ? kNameListUnits + kProgramsUnits : totalTransferUnits(image);
    const std::uint32_t total = writeUnits + readUnits;

    // The read-back moves what was sent, so the sent image sizes both phases.
    const TransferClock writeClock =
        choices.programsOnly ? TransferClock::forProgramsSend(image) : TransferClock::forSend(image);
    const TransferClock readClock =
        choices.programsOnly ? TransferClock::forProgramsReceive(image) : TransferClock::forReceive(image);
    const std::uint64_t allBytes = writeClock.totalBytes() + (choices.verify ? readClock.totalBytes() : 0);
    std::string shown;

    SendOutcome outcome;
    int calls = 0;
    bool wrote = false;
    try {
        const ProgressCallback writing =
            phaseProgress(progress, {0, writeUnits, "", writeClock, 0}, total, allBytes, shown, calls);
        bool written = false;
        if (choices.programsOnly) {
            written = sendProgramsOnly(image, protocol, writing, wrote);
        } else {
            written = image.send(protocol, writing);
            // The whole Send reports first after the first multisound's block is stored, or, for a
            // System without multisounds, before its list goes out and then after.
            wrote = calls >= (image.multisoundList.empty() ? 2 : 1);
        }
        if (!written) {
            if (wrote)
                outcome.note = partlySentNote(choices.backupName);
            return outcome;
        }
    } catch (const std::runtime_error& e) {
        if (!choices.programsOnly)
            wrote = calls >= (image.multisoundList.empty() ? 2 : 1);
        if (!wrote)
            throw;
        throw std::runtime_error(std::string(e.what()) + "\n" + partlySentNote(choices.backupName));
    }

    if (choices.verify) {
        const ProgressCallback reading = phaseProgress(
            progress, {writeUnits, readUnits, "Verify: ", readClock, writeClock.totalBytes()}, total, allBytes, shown, calls);
        const bool read = choices.programsOnly ? verifySentPrograms(image, protocol, reading)
                                               : verifySentSystem(image, protocol, reading);
        if (!read) {
            outcome.note = "The System was sent, but it was not read back to verify it.";
            return outcome;
        }
    }
    if (progress)
        progress("Done", total, total, true, "");
    outcome.completed = true;
    return outcome;
}
