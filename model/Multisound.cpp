// SPDX-License-Identifier: GPL-3.0-or-later
#include "Multisound.h"

#include "SplitValue.h"

#include <algorithm>
#include <array>

using namespace MultisoundLayout;

namespace {

// Reads a multisound's name, length and sounds straight from its raw parameter block, and cuts
// single sounds out of the sample data. That data sits in pcm_ or behind pending_, which wins
// while it is set. extractSound relies on soundRecord for a record fitted to the words present,
// and both place the sound with soundStart. Fields beyond the end of a short block read as zero,
// or as spaces in the name.
const std::array<const char*, 12> kNoteNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// A split value inside a byte vector, or 0 when the six bytes are not all there (damaged data).
int splitValueAt(const ByteVector& bytes, std::size_t offset)
{
    if (offset + 6 > bytes.size())
        return 0;
    return readSplitValue(bytes.data() + offset);
}

} // namespace

Multisound::Multisound() : params(18, 0)
{
    // The spaces pad the name to its full eight characters; the other bytes stay zero.
    const std::string init = "Init    ";
    std::copy(init.begin(), init.end(), params.begin() + kNameOffset);
}

const ByteVector& Multisound::pcmData() const
{
    return pending_ ? pending_->bytes() : pcm_;
}

ByteVector& Multisound::mutablePcmData()
{
    if (pending_) {
        // The bytes are copied into this object before the pending source is let go, so the
        // caller's writes do not reach other multisounds that share that source.
        pcm_ = pending_->bytes();
        pending_.reset();
    }
    return pcm_;
}

void Multisound::setPcmData(ByteVector bytes)
{
    pcm_ = std::move(bytes);
    pending_.reset();
}

void Multisound::setPendingSamples(std::shared_ptr<PendingSamples> pending)
{
    pcm_.clear();
    // clear() alone keeps the capacity; this asks for the memory back as well.
    pcm_.shrink_to_fit();
    pending_ = std::move(pending);
}

std::string Multisound::name() const
{
    std::string result(kNameLength, ' ');
    for (std::size_t i = 0; i < kNameLength && kNameOffset + i < params.size(); ++i)
        result[i] = static_cast<char>(params[kNameOffset + i]);
    return result;
}

int Multisound::lengthInWords() const
{
    return splitValueAt(params, kLengthOffset);
}

int Multisound::soundCount() const
{
    // The low six bits are the count and the top two belong to the loop switch: 0x45 means 5
    // sounds.
    return params.size() > kSoundCountOffset ? (params[kSoundCountOffset] & 0x3F) : 0;
}

bool Multisound::loopSwitch() const
{
    // Bit 6 must be set and bit 7 clear, so 0x45 is on while 0xC5 and 0x05 are off.
    return params.size() > kSoundCountOffset && (params[kSoundCountOffset] & 0xC0) == 0x40;
}

int Multisound::soundStart(int i) const
{
    // No start is read from the block: it is the sum of the lengths before it. With lengths 100
    // and 250, sound 2 starts at word 350.
    int start = 0;
    for (int k = 0; k < i; ++k)
        start += splitValueAt(params, kHeaderSize + kRecordSize * static_cast<std::size_t>(k) + kSoundWordLength);
    return start;
}

std::string Multisound::soundName(int rootKey) const
{
    // Key 60 gives 60 % 12 = 0 and 60 / 12 - 1 = 4, hence C4; key 0 gives C-1.
    return "[" + name() + "]_" + kNoteNames[static_cast<std::size_t>(rootKey % 12)] + std::to_string(rootKey / 12 - 1);
}

ByteVector Multisound::soundRecord(std::uint8_t i, std::size_t wordsPresent) const
{
    // Starts as zeros, so a block that ends inside the record, or before it, leaves the rest zero.
    ByteVector record(kRecordSize, 0);
    const std::size_t recordOffset = kHeaderSize + kRecordSize * i;
    if (recordOffset < params.size()) {
        const std::size_t available = std::min(kRecordSize, params.size() - recordOffset);
        std::copy_n(params.begin() + static_cast<std::ptrdiff_t>(recordOffset), available, record.begin());
    }
    const int length = readSplitValue(record.data() + kSoundWordLength);
    const int start = soundStart(i);
    // A damaged block may describe more words than the sample data holds: the sound keeps
    // the words that exist, and its record's length is set to match them.
    const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(start), wordsPresent);
    // With 1000 words present, a sound at 900 of length 300 keeps 100; one that starts at 1200 is
    // held to 1000 and keeps none. Limiting the start first keeps this subtraction from wrapping
    // below zero.
    const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(length), wordsPresent - first);
    if (kept != static_cast<std::size_t>(length))
        writeSplitValue(record.data() + kSoundWordLength, static_cast<int>(kept));
    // Loop start is stored relative to the multisound; the sound carries it relative to itself.
    const int loopStart = readSplitValue(record.data() + kLoopStart);
    // Uses the summed start, not the limited one: a loop at 950 in a sound that starts at 900
    // becomes 50.
    writeSplitValue(record.data() + kLoopStart, loopStart - start);
    return record;
}

Sound Multisound::extractSound(std::uint8_t i) const
{
    Sound sound;
    const ByteVector& pcmData = this->pcmData();
    const std::size_t wordsPresent = pcmData.size() / 2;
    sound.record = soundRecord(i, wordsPresent);
    // The same limit as in soundRecord, with the same word count, so first + kept stays inside the
    // data. Each word takes two bytes, hence the doubled offsets below.
    const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(soundStart(i)), wordsPresent);
    const std::size_t kept = static_cast<std::size_t>(readSplitValue(sound.record.data() + kSoundWordLength));
    sound.pcmData.assign(pcmData.begin() + static_cast<std::ptrdiff_t>(2 * first),
                         pcmData.begin() + static_cast<std::ptrdiff_t>(2 * (first + kept)));
    const int rootKey = sound.record[kRootKey];
    sound.name = soundName(rootKey);
    return sound;
}

bool Multisound::sameContent(const Multisound& other) const
{
    if (params.size() != other.params.size() || pcmSize() != other.pcmSize())
        return false;
    // Byte 0 is left out because it holds the position in a System's list, which may differ
    // between equal multisounds. The min keeps the start from passing the end of an empty block.
    if (!std::equal(params.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(params.size())), params.end(),
                    other.params.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(other.params.size()))))
        return false;
    // Copies of one multisound share its sample data, read or not: the same without reading it.
    return (pending_ && pending_ == other.pending_) || pcmData() == other.pcmData();
}
