// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SampleSource.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class BSONDocument;
class Dss1Protocol;

// Reports transfer progress: (message, current, total, done) -> false asks the transfer to stop.
using ProgressCallback = std::function<bool(std::string, std::uint32_t, std::uint32_t, bool)>;

// Offsets inside a multisound parameter block and inside a 36-byte sound record.
namespace MultisoundLayout {
constexpr std::size_t kHeaderSize = 17;
constexpr std::size_t kNameOffset = 1;
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kLengthOffset = 9;
constexpr std::size_t kSoundCountOffset = 15;
constexpr std::size_t kRecordSize = 36;

constexpr std::size_t kTopKey = 0;
constexpr std::size_t kRootKey = 1;
constexpr std::size_t kFineTune = 3;
constexpr std::size_t kLevel = 4;
constexpr std::size_t kSoundWordLength = 5;
constexpr std::size_t kSoundPlayStartAddress = 11;
constexpr std::size_t kLoopStart = 23;
constexpr std::size_t kLoopLength = 29;
constexpr std::size_t kFrequency = 35;
} // namespace MultisoundLayout

// One sound cut out of a multisound: what the WAV and SoundFont exports write.
class Sound {
public:
    std::string name;   // "[" + multisound name (8 characters) + "]_" + note name + octave
    ByteVector record;  // the 36-byte sound record, loop start rebased to the sound's first word
    ByteVector pcmData; // the sound's own sample words, two 7-bit bytes per word

    // Sampling frequency in Hz from the frequency code in record byte 35.
    int sampleRate() const;
    // The 12-bit offset-binary words as signed 16-bit samples.
    std::vector<std::int16_t> samples16() const;
    // A complete mono 16-bit RIFF/WAVE file.
    void writeWav(std::ostream& out) const;
};

// One DSS-1 multisound, held exactly as the instrument exchanges it: the parameter block
// (17 bytes + 36 per sound) and the sample data (two 7-bit-clean bytes per 12-bit word).
//
// The sample data may still be pending in the file it was opened from (PendingSamples): its
// size is known, and the bytes are read the first time anything asks for them. There is no
// other way to them, so nothing can write, send or export samples that were not read: a read
// that fails throws, and the multisound stays as it was.
class Multisound {
public:
    ByteVector params;

    // A blank multisound named "Init    " (what a receive starts from).
    Multisound();
    // Reads the Disk file's multisound document; throws std::runtime_error on a damaged one.
    explicit Multisound(const BSONDocument& document);

    Multisound(const Multisound&) = default;
    Multisound& operator=(const Multisound&) = default;
    Multisound(Multisound&&) noexcept = default;
    Multisound& operator=(Multisound&&) noexcept = default;

    // The sample data, read now when it is pending (throws when it can no longer be read).
    const ByteVector& pcmData() const;
    // The sample data to change: read first when pending, then this multisound's own.
    ByteVector& mutablePcmData();
    // Replaces the sample data, pending or not, without reading it.
    void setPcmData(ByteVector bytes);
    // The size of the sample data in bytes, never read for it.
    std::size_t pcmSize() const { return pending_ ? pending_->size() : pcm_.size(); }
    // The sample data is left where pending says until something needs it.
    void setPendingSamples(std::shared_ptr<PendingSamples> pending);
    bool samplesPending() const { return pending_ && !pending_->isRead(); }

    std::string name() const;       // always exactly 8 characters
    int lengthInWords() const;      // split value at params offset 9
    int soundCount() const;         // params byte 15 & 0x3F
    int soundStart(int i) const;    // first word of sound i within the multisound
    bool loopSwitch() const;        // params byte 15: (byte & 0xC0) == 0x40

    Sound extractSound(std::uint8_t i) const;
    // Sound i's record as extractSound gives it (length kept within wordsPresent words of sample
    // data, loop start counted from the sound's first word), without touching the sample data:
    // what a reader of names and figures needs when the samples were not read.
    ByteVector soundRecord(std::uint8_t i, std::size_t wordsPresent) const;
    // The name of a sound of this multisound with that root key: "[PIANO   ]_C4".
    std::string soundName(int rootKey) const;
    bool sameContent(const Multisound& other) const;

    BSONDocument toBson() const;
    void writeSoundFont(std::ostream& out) const;

    bool receive(Dss1Protocol& protocol, std::uint8_t number, int startAddress, ProgressCallback progress);
    bool send(Dss1Protocol& protocol, std::uint8_t number, int startAddress, ProgressCallback progress);

private:
    ByteVector pcm_;                          // empty while pending_ is set
    std::shared_ptr<PendingSamples> pending_; // shared by the copies of this multisound
};
