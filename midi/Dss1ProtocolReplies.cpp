// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dss1ProtocolReplies.h"

#include "MidiIoDevice.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

// Sends one request until its reply passes the caller's check or the tries run out, and supplies
// the tests those checks are built from. exchangeChecked makes the exchange and tests for an echo,
// then hands the reply to the check. A test returns nothing for a good reply, or a SpoiledReply
// with two texts: the failure thrown after the last try and the reason told in the notice. Order
// matters: the header test makes sure of five bytes, and the length test must pass before the
// checksum is looked up by that length.
constexpr std::uint8_t kKorg = 0x42;
constexpr std::uint8_t kDss1 = 0x0B;
constexpr std::uint8_t kWriteError = 0x22;
constexpr std::uint8_t kDataLoadError = 0x24;

// Lets what still arrives go by until the line has been quiet for the protocol's settle time,
// waiting at most for the longest reply of this request to go by twice over.
void settle(Dss1Protocol& protocol, const Exchange& exchange)
{
    // Milliseconds at 0.32 ms a byte, doubled: a 600-byte reply gives 384, while a 6-byte
    // acknowledgement gives 1.92 and so falls to the 200 ms floor below.
    const auto wire = static_cast<long>(static_cast<double>(exchange.replySize) * 0.32 * 2.0);
    protocol.device->flushInput(protocol.settle, std::chrono::milliseconds(std::max(200L, wire)) + protocol.settle);
}

std::string noticeText(const Exchange& exchange, int nextTry, const std::string& reason)
{
    const std::string tries = " (try " + std::to_string(nextTry) + " of " + std::to_string(Dss1Protocol::kTries) + ")";
    if (exchange.dump)
        return "Sent " + exchange.what + " to the DSS-1 again" + tries + ": " + reason + ".";
    return "Asked the DSS-1 again for " + exchange.what + tries + ": " + reason + ".";
}

std::string functionReason(std::uint8_t function)
{
    if (function == kDataLoadError)
        return "it answered with a data load error";
    if (function == kWriteError)
        return "it answered with a write error";
    return "another kind of message came back";
}

} // namespace

std::string channelMismatchMessage(int answered, int set)
{
    const std::string theirs = std::to_string(answered), ours = std::to_string(set);
    return "The DSS-1 answered on MIDI channel " + theirs + ", not on channel " + ours + " as set. Set the channel to "
           + theirs + ", or set the DSS-1 to channel " + ours + ".";
}

bool isEcho(const Transaction& t)
{
    // An echo ends with the request's own F7, or fills the reply buffer with the request's head.
    const auto count = static_cast<std::size_t>(std::max(t.received, 0));
    // A count above the request's size would make the comparison run past its end. A 94-byte
    // program dump with a 6-byte reply buffer counts as an echo when its first six bytes come
    // back.
    if (count < 4 || count > t.request.size() || (count != t.request.size() && count != t.reply.size()))
        return false;
    return std::equal(t.reply.begin(), t.reply.begin() + static_cast<std::ptrdiff_t>(count), t.request.begin());
}

std::optional<SpoiledReply> headerProblem(const Transaction& t, std::uint8_t channel, std::uint8_t function,
                                          const std::string& failure)
{
    if (!t.done || t.received < 5)
        return SpoiledReply{failure, "it came cut short"};
    if (t.reply[0] != 0xF0 || t.reply[1] != kKorg || (t.reply[2] & 0xF0) != 0x30 || t.reply[3] != kDss1)
        return SpoiledReply{failure, "it was not a DSS-1 message"};
    // Tested before the function code, so that an answer on another channel gets the message
    // naming both channels, whatever its function.
    const int answered = t.reply[2] & 0x0F;
    if (answered != (channel & 0x0F))
        return SpoiledReply{channelMismatchMessage(answered + 1, (channel & 0x0F) + 1),
                            "it came on MIDI channel " + std::to_string(answered + 1)};
    if (t.reply[4] != function)
        return SpoiledReply{failure, functionReason(t.reply[4])};
    return std::nullopt;
}

std::optional<SpoiledReply> lengthProblem(const Transaction& t, std::size_t length, const std::string& failure)
{
    // A negative count is taken as 0; cast directly it would become huge and pass as long enough.
    const auto count = static_cast<std::size_t>(std::max(t.received, 0));
    if (count < length)
        return SpoiledReply{failure, "it came cut short"};
    // A longer message can fill a buffer of exactly this length, and then only the missing F7
    // gives it away.
    if (count != length || t.reply[length - 1] != 0xF7)
        return SpoiledReply{failure, "it was longer than its content"};
    return std::nullopt;
}

std::optional<SpoiledReply> frameProblem(const Transaction& t, std::uint8_t channel, std::uint8_t function,
                                         std::size_t length, const std::string& failure)
{
    if (auto problem = headerProblem(t, channel, function, failure))
        return problem;
    return lengthProblem(t, length, failure);
}

std::optional<SpoiledReply> checksumProblem(const Transaction& t, std::size_t length, const std::string& failure)
{
    // The sum leaves out the five header bytes, the checksum and F7: a list of two entries has
    // length 36, so 29 bytes from offset 5 are summed and compared with byte 34. Below 7 the
    // subtraction would wrap round.
    if (length < 7 || dss1Checksum(t.reply.data() + 5, length - 7) != t.reply[length - 2])
        return SpoiledReply{failure, "its checksum did not match"};
    return std::nullopt;
}

// Returns only with an accepted reply in t.reply, which the callers then read; t.request is sent
// again as it stands.
void exchangeChecked(Dss1Protocol& protocol, Transaction& t, const Exchange& exchange, const ReplyCheck& check)
{
    for (int attempt = 1;; ++attempt) {
        // Cleared for each try, so that no bytes of a spoiled reply remain under a shorter one.
        t.reply.assign(exchange.replySize, 0);
        std::optional<SpoiledReply> spoiled;
        try {
            protocol.device->transact(t);
            // Thrown past the handler below, which takes only timeouts, so a loop ends the
            // exchange without another try.
            if (isEcho(t))
                throw std::runtime_error(kThruLoopMessage);
            spoiled = check(t);
        } catch (const MidiReplyTimeout& timeout) {
            spoiled = SpoiledReply{timeout.what(), exchange.dump ? "no acknowledgement came" : "no reply came"};
        }
        if (!spoiled) {
            // After a retry a straggler of an earlier try (its late answer) may still come: it
            // must not be taken as the answer to the next request.
            if (attempt > 1)
                settle(protocol, exchange);
            return;
        }
        if (attempt == Dss1Protocol::kTries)
            throw std::runtime_error(spoiled->failure);
        if (protocol.notice)
            protocol.notice(noticeText(exchange, attempt + 1, spoiled->reason));
        settle(protocol, exchange);
    }
}
