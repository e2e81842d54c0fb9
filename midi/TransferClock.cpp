// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransferClock.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Message sizes on the wire, in bytes: the header F0 42 3n 0B and a function id, then data, F7.
constexpr std::uint64_t kShortRequest = 6;    // transfer start, list and name-list requests
constexpr std::uint64_t kNumberedRequest = 7; // program and multisound requests, write request
constexpr std::uint64_t kPcmRequest = 18;     // header, two split addresses, F7
constexpr std::uint64_t kPcmFrame = 19;       // header, two split addresses, checksum, F7
constexpr std::uint64_t kAcknowledgement = 6;
constexpr std::uint64_t kListFrame = 8;       // header, count, checksum, F7
constexpr std::uint64_t kListEntry = 14;
constexpr std::uint64_t kNameListReply = 262;
constexpr std::uint64_t kProgramReply = 86;
constexpr std::uint64_t kProgramDump = 94;    // header, 80 parameter bytes, 8 name bytes, F7
constexpr std::uint64_t kBlockFrame = 7;      // header, checksum, F7 around a multisound block
constexpr std::uint64_t kLongestBlock = 17 + 36 * 16;
constexpr std::uint64_t kProgramChange = 2;
constexpr std::uint64_t kPrograms = 32;
constexpr std::uint64_t kChunkWords = 2000;

// One multisound as it travels: its progress message, its words and its block's message size.
struct Piece {
    std::string message;
    std::uint64_t words = 0;
    std::uint64_t block = 0;
};

std::uint64_t chunks(std::uint64_t words)
{
    return (words + kChunkWords - 1) / kChunkWords;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

TransferClock TransferClock::forSend(const SystemImage& image)
{
    return {Direction::send, image};
}

TransferClock TransferClock::forReceive(const SystemImage& image)
{
    return {Direction::receive, image};
}

TransferClock TransferClock::forProgramsSend(const SystemImage& image)
{
    return {Direction::programsSend, image};
}

TransferClock TransferClock::forProgramsReceive(const SystemImage& image)
{
    return {Direction::programsReceive, image};
}

namespace {

// The multisounds in list order: those the image holds as they are (a send's, or a receive's
// completed ones), the others as the list says, with the longest block.
std::vector<Piece> pieces(const SystemImage& image)
{
    std::vector<Piece> result;
    for (std::size_t i = 0; i < image.multisoundList.size(); ++i) {
        const Multisound* multisound = i < image.multisounds.size() ? image.multisounds[i].get() : nullptr;
        if (multisound != nullptr && multisound->params.size() >= MultisoundLayout::kHeaderSize)
            result.push_back({"Multisound: " + multisound->name(),
                              static_cast<std::uint64_t>(std::max(multisound->lengthInWords(), 0)),
                              multisound->params.size() + kBlockFrame});
        else
            result.push_back({"Multisound: " + image.multisoundList[i].name,
                              static_cast<std::uint64_t>(std::max(image.multisoundList[i].length, 0)),
                              kLongestBlock + kBlockFrame});
    }
    return result;
}

// A receive requests each block and each chunk; a send dumps them and has each acknowledged.
std::uint64_t blockBytes(const Piece& piece, bool receive)
{
    return receive ? kNumberedRequest + piece.block : piece.block + kAcknowledgement;
}

std::uint64_t chunkOverhead(bool receive)
{
    return receive ? kPcmRequest + kPcmFrame : kPcmFrame + kAcknowledgement;
}

std::uint64_t pieceBytes(const Piece& piece, bool receive)
{
    return blockBytes(piece, receive) + chunks(piece.words) * chunkOverhead(receive) + 2 * piece.words;
}

// Bytes moved when the procedure reports `units` sample bytes done of the multisounds: the
// blocks and chunks before, the block of the multisound under way and its chunks done. The end
// of one multisound and the start of the next have the same count; the message tells them apart
// (the next one's block has moved by then).
std::uint64_t sampleBytesDone(const std::vector<Piece>& all, const std::string& message, std::uint64_t units,
                              bool receive)
{
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::uint64_t span = 2 * all[i].words;
        const bool next =
            units == span && i + 1 < all.size() && message != all[i].message && message == all[i + 1].message;
        if ((units <= span && !next) || i + 1 == all.size()) {
            const std::uint64_t data = std::min(units, span);
            const std::uint64_t done = std::min(chunks((data + 1) / 2), chunks(all[i].words));
            return bytes + blockBytes(all[i], receive) + done * chunkOverhead(receive) + data;
        }
        units -= span;
        bytes += pieceBytes(all[i], receive);
    }
    return bytes;
}

} // namespace

std::uint64_t TransferClock::totalBytes() const
{
    const bool receive = direction_ == Direction::receive;
    const std::uint64_t n = image_->multisoundList.size();
    if (direction_ == Direction::programsSend)
        return kShortRequest + kShortRequest + kListFrame + kListEntry * n
               + kPrograms * (kProgramDump + kAcknowledgement + kNumberedRequest + kAcknowledgement) + kProgramChange;
    if (direction_ == Direction::programsReceive)
        return kShortRequest + kNameListReply + kPrograms * (kNumberedRequest + kProgramReply);
    std::uint64_t total = kShortRequest; // the transfer start
    if (receive)
        total += kShortRequest + kListFrame + kListEntry * n + kShortRequest + kNameListReply
                 + kPrograms * (kNumberedRequest + kProgramReply);
    else
        total += kListFrame + kListEntry * n + kAcknowledgement
                 + kPrograms * (kProgramDump + kAcknowledgement + kNumberedRequest + kAcknowledgement) + kProgramChange;
    for (const Piece& piece : pieces(*image_))
        total += pieceBytes(piece, receive);
    return total;
}

std::optional<std::uint64_t> TransferClock::bytesDone(const std::string& message, std::uint32_t current) const
{
    const std::vector<Piece> all = pieces(*image_);
    const std::uint64_t n = image_->multisoundList.size();
    const std::uint64_t listBytes = kListEntry * n;
    if (message == "Done")
        return totalBytes();
    if (direction_ == Direction::programsSend) {
        // The transfer start and the list request go after the first call, the instrument's list
        // comes back (as long as ours, or the Send is refused), then program k is reported as
        // 14 N + 80 k units before its dump.
        if (message == "Multisound list")
            return 0;
        if (!startsWith(message, "Program: "))
            return std::nullopt;
        const std::uint64_t units = current > listBytes ? current - listBytes : 0;
        const std::uint64_t k = std::min<std::uint64_t>(units / 80, kPrograms - 1);
        return kShortRequest + kShortRequest + kListFrame + listBytes
               + k * (kProgramDump + kAcknowledgement + kNumberedRequest + kAcknowledgement);
    }
    if (direction_ == Direction::programsReceive) {
        if (message == "Program name list")
            return 0;
        if (!startsWith(message, "Program: "))
            return std::nullopt;
        // Program k is reported as 256 + 80 (k + 1) units, before its request.
        const std::uint64_t units = current > 256 ? current - 256 : 0;
        const std::uint64_t k = std::clamp<std::uint64_t>(units / 80, 1, kPrograms) - 1;
        return kShortRequest + kNameListReply + k * (kNumberedRequest + kProgramReply);
    }
    if (direction_ == Direction::receive) {
        // The list is asked for after this call: until it has come nothing is known.
        if (message == "Multisound list")
            return std::nullopt;
        const std::uint64_t listDone = kShortRequest + kShortRequest + kListFrame + listBytes;
        if (message == "Program name list")
            return listDone;
        const std::uint64_t programsFrom = listDone + kShortRequest + kNameListReply;
        if (startsWith(message, "Program: ")) {
            // Program k is reported as 256 + 80 (k + 1) units past the list, before its request.
            const std::uint64_t units = current > listBytes + 256 ? current - listBytes - 256 : 0;
            const std::uint64_t k = std::clamp<std::uint64_t>(units / 80, 1, kPrograms) - 1;
            return programsFrom + k * (kNumberedRequest + kProgramReply);
        }
        if (startsWith(message, "Multisound: ")) {
            const std::uint64_t base = static_cast<std::uint64_t>(image_->transferSize());
            const std::uint64_t units = current > base ? current - base : 0;
            return programsFrom + kPrograms * (kNumberedRequest + kProgramReply)
                   + sampleBytesDone(all, message, units, true);
        }
        return std::nullopt;
    }
    std::uint64_t samples = 0, sampleBytes = 0;
    for (const Piece& piece : all) {
        samples += 2 * piece.words;
        sampleBytes += pieceBytes(piece, false);
    }
    if (startsWith(message, "Multisound: "))
        return kShortRequest + sampleBytesDone(all, message, current, false);
    const std::uint64_t listFrom = kShortRequest + sampleBytes;
    if (message == "Multisound list")
        return listFrom;
    if (startsWith(message, "Program: ")) {
        // Program k is reported as 80 k units past the samples and the list, before its dump.
        const std::uint64_t units = current > samples + listBytes ? current - samples - listBytes : 0;
        const std::uint64_t k = std::min<std::uint64_t>(units / 80, kPrograms - 1);
        return listFrom + kListFrame + listBytes + kAcknowledgement
               + k * (kProgramDump + kAcknowledgement + kNumberedRequest + kAcknowledgement);
    }
    return std::nullopt;
}

std::optional<double> TransferClock::secondsLeft(const std::string& message, std::uint32_t current) const
{
    const auto done = bytesDone(message, current);
    if (!done)
        return std::nullopt;
    const std::uint64_t total = totalBytes();
    return static_cast<double>(total - std::min(*done, total)) / kMidiBytesPerSecond;
}

std::string timeLeftText(double seconds)
{
    if (!(seconds >= 10.0)) // NaN too
        return "a few seconds left";
    const long fives = std::lround(seconds / 5.0) * 5;
    if (fives < 60)
        return std::to_string(fives) + " s left";
    const long tens = std::lround(seconds / 10.0) * 10;
    if (tens < 600) {
        const long minutes = tens / 60, rest = tens % 60;
        const std::string seconds10 = rest != 0 ? " " + std::to_string(rest) + " s" : std::string();
        return std::to_string(minutes) + " min" + seconds10 + " left";
    }
    return std::to_string(std::lround(seconds / 60.0)) + " min left";
}

ProgressCallback withTimeLeft(TransferClock clock, TimedProgressCallback show)
{
    if (!show)
        return {};
    // Shared by the copies that the procedure makes of its callback.
    auto shown = std::make_shared<std::string>();
    return [clock, show = std::move(show), shown](std::string message, std::uint32_t current, std::uint32_t total,
                                                   bool done) {
        if (done)
            shown->clear();
        else if (const auto seconds = clock.secondsLeft(message, current))
            *shown = timeLeftText(*seconds);
        return show(std::move(message), current, total, done, *shown);
    };
}
