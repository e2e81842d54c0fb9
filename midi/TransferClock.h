// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The time a transfer still takes on the wire. MIDI runs at 31250 baud, ten bits a byte (start,
// eight data, stop): 3125 bytes a second. Every byte that crosses either cable counts, requests,
// replies and acknowledgements alike: one exchange is in flight at a time, so the two directions
// follow each other rather than overlap.
inline constexpr double kMidiBytesPerSecond = 3125.0;

// Maps the transfer procedure's progress calls to the bytes moved, message by message. The
// procedure's units count data bytes only, and its stages count them a little differently; the
// clock places each call by its message and count in the order of exchanges instead.
class TransferClock {
public:
    // A send of `image`: every size is known before it starts.
    static TransferClock forSend(const SystemImage& image);
    // A receive into `image`, read as it fills: nothing is known until its multisound list has
    // come; a multisound's block not yet received counts as one of 16 sounds, the longest, so
    // that the time errs on the long side (by at most 0.17 s a multisound).
    static TransferClock forReceive(const SystemImage& image);
    // A Send of the programs alone (sendProgramsOnly): the instrument's list asked for and compared,
    // then the 32 programs written.
    static TransferClock forProgramsSend(const SystemImage& image);
    // The 32 programs read back after such a Send (System::receivePrograms): the name list, then
    // each program.
    static TransferClock forProgramsReceive(const SystemImage& image);

    // Bytes of the whole transfer as far as the image tells (a receive's once its list has come,
    // and exactly once its last block has). The image must outlive the clock.
    std::uint64_t totalBytes() const;
    // Bytes moved when the procedure makes this call; none while not known or for a message
    // that is no step of the transfer.
    std::optional<std::uint64_t> bytesDone(const std::string& message, std::uint32_t current) const;
    std::optional<double> secondsLeft(const std::string& message, std::uint32_t current) const;

private:
    enum class Direction { send, receive, programsSend, programsReceive };
    TransferClock(Direction direction, const SystemImage& image) : direction_(direction), image_(&image) {}

    Direction direction_;
    const SystemImage* image_;
};

// The time left as the progress window and the bar show it: "a few seconds left" below 10 s,
// then to the nearest 5 s ("45 s left"), from a minute on to the nearest 10 s ("2 min 40 s left",
// "3 min left"), from 10 minutes on to the minute ("12 min left").
std::string timeLeftText(double seconds);

// The procedure's progress call with the time left as text (empty while not known, and on the
// last call).
using TimedProgressCallback =
    std::function<bool(std::string message, std::uint32_t current, std::uint32_t total, bool done, const std::string& timeLeft)>;

// The progress callback for a transfer that shows its calls through `show` with the time left by
// `clock`. A call that the clock cannot place keeps the time shown last. Empty when `show` is.
ProgressCallback withTimeLeft(TransferClock clock, TimedProgressCallback show);
