// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "System.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Which of the replies (or messages) of one kind a fault spoils, counted from 1 since the last
// setFaults: the k-th alone ("once"), or the k-th and every one after it ("always" from 1).
struct FaultStrike {
    int first = 0;       // 0: never
    bool always = false; // every one from `first` on, else `first` alone

    FaultStrike() = default;
    FaultStrike(int k) : first(k) {} // NOLINT: an int is the k-th one alone, as these faults began
    static FaultStrike from(int k)
    {
        FaultStrike strike(k);
        strike.always = true;
        return strike;
    }
    bool strikes(int k) const { return first > 0 && (always ? k >= first : k == first); }
    bool operator==(const FaultStrike&) const = default;
};

// Faults the virtual DSS-1 can be told to show, for tests. All off by default; counters are 1-based
// and count from the last setFaults. "Replies" are its answers to requests and its
// acknowledgements, not the identity answer.
struct EmulatorFaults {
    bool noAnswer = false;             // answers nothing at all (and stores nothing: as if unplugged)
    bool noIdentityAnswer = false;     // answers everything but the identity request
    FaultStrike wrongChecksumInPcmReply{}; // PCM data dumps it sends carry a wrong checksum
    FaultStrike dataLoadErrorOnDump{};   // dumps it receives (0x40, 0x43, 0x44, 0x45) are answered with data
                                       //    load error (0x24) and not stored
    bool writeError = false;           // every write request is answered with write error (0x22), nothing stored
    bool cutRepliesShort = false;      // every reply loses its last Dss1Emulator::kCutShortBytes bytes: the F7
                                       //    and the two bytes before it (so an acknowledgement keeps F0 42 3n)
    int silentAfterMessage = 0;        // k: once it has received k complete SysEx messages (of any kind, for
                                       //    any channel) it answers the k-th and then nothing more, storing
                                       //    nothing more either (as if it had hung)
    bool realTimeNoise = false;        // mixes MIDI real-time bytes (0xF8-0xFF) into and between its replies:
                                       //    one before and one after each reply, one after every 5th reply byte
    int wrongByteStoredFromPcmDump = 0; // k: the k-th PCM data dump it receives is stored with its first sample
                                        //    byte changed, and acknowledged as if all was well (0 = never)
    FaultStrike damagedListData{};       // multisound lists it sends have a data byte changed (the checksum is not)
    FaultStrike damagedBlockData{};      // multisound parameter dumps it sends likewise
    FaultStrike wrongSampleAddresses{};  // PCM data dumps it sends carry the words of the range one word on,
                                       //    with that range's addresses
    FaultStrike anotherBlock{};          // multisound parameter requests are answered with another multisound's block
    FaultStrike wrongChannel{};          // replies go out on the next MIDI channel
    FaultStrike wrongFunction{};         // replies carry another function code (the code's lowest bit flipped)
    FaultStrike cutInHalf{};             // replies lose their second half; an F7 ends what is left
    FaultStrike echo{};                  // messages it receives (of any kind) come straight back, as through a
                                       //    MIDI Thru loop; it still takes them in, but its own answers are lost

    bool operator==(const EmulatorFaults&) const = default;
};

// A program as the instrument holds it: 8 name bytes and 80 parameter bytes.
struct EmulatorProgram {
    std::string name;
    ByteVector params;

    bool operator==(const EmulatorProgram&) const = default;
};

// The built-in virtual Korg DSS-1: a byte-level MIDI peer that answers the instrument's SysEx message set.
//
// It holds one System: 32 programs, the program output buffer, a multisound list of up to 16 entries, up to 16
// multisound parameter blocks (indexed by multisound number, block byte 0) and 0x40000 words of wave memory in
// transfer form (two 7-bit bytes per word, stored exactly as received, the two low-order bits included).
//
// Choices where the instrument's manual is silent:
// - A multisound parameter dump is stored under its own number (block byte 0) whether or not the current list
//   has that many entries: a send delivers the multisounds before their list. Numbers above 15, more than 16
//   sounds, or a block whose size is not 17 + 36 x (sound count) are refused with data load error.
// - A received multisound list replaces the list and drops the blocks numbered at or beyond its count.
// - A multisound parameter request for a number it holds no block for is answered with data load error (0x24).
// - A PCM data request whose end address lies beyond wave memory (above 0x40000) or before its start address is
//   answered with data load error (0x24); one of zero words gets a dump without sample bytes.
// - A program parameter request for a number above 31 gets no answer.
// - Malformed requests (wrong length) and unknown function ids get no answer; malformed dumps get data load error.
// - A program change on its channel copies that program into the output buffer; a parameter change (0x41) sets
//   one byte of the output buffer. Neither is answered.
// - A SysEx message broken off by another status byte, or by a new F0, is dropped unanswered.
class Dss1Emulator {
public:
    static constexpr std::uint32_t kWaveWords = 0x40000;
    static constexpr std::size_t kProgramCount = 32;
    static constexpr std::size_t kMaxMultisounds = 16;
    static constexpr std::size_t kMaxSounds = 16;
    static constexpr std::size_t kCutShortBytes = 3;
    // The longest message that can be valid: a PCM dump of the whole wave memory.
    static constexpr std::size_t kMaxMessageSize = 2 * std::size_t{kWaveWords} + 19;
    // The log of received messages keeps the last kLoggedMessages, each cut to its first kLoggedBytes bytes.
    static constexpr std::size_t kLoggedMessages = 256;
    static constexpr std::size_t kLoggedBytes = 128;

    explicit Dss1Emulator(std::uint8_t channel = 0); // MIDI channel index 0-15; starts holding the demo System

    Dss1Emulator(const Dss1Emulator&) = delete;
    Dss1Emulator& operator=(const Dss1Emulator&) = delete;

    std::uint8_t channel() const { return channel_; }

    // Bytes arriving at the instrument's MIDI IN, in any fragmentation. Returns the bytes it sends from its
    // MIDI OUT in answer to the messages completed by them (possibly empty). Thread-safe.
    std::vector<std::uint8_t> receive(const std::uint8_t* data, std::size_t size);
    std::vector<std::uint8_t> receive(const std::vector<std::uint8_t>& bytes) { return receive(bytes.data(), bytes.size()); }

    // Called after every message that changed what a receive would give: a program stored by a
    // write request, or a multisound list, a multisound block or sample data stored from a dump.
    // It runs on the thread that fed the message, with the emulator's lock held, so it must not
    // call the emulator: it hands the work to a thread of its own. An empty function: no calls.
    void setChangeListener(std::function<void()> listener);

    void setFaults(const EmulatorFaults& faults); // also resets the fault counters
    EmulatorFaults faults() const;
    // When on, the port adapter and the stream bridge pace both directions at 31250 baud (0.32 ms per byte).
    void setThrottled(bool on) { throttled_ = on; }
    bool throttled() const { return throttled_; }

    void resetToDemo(); // back to the demo System; faults stay as set, a half-received message is dropped
    // Replaces the whole memory with an image: its programs, its list, its multisounds numbered by position and
    // laid back to back from word 0. The output buffer becomes program 0. Throws std::runtime_error when the
    // image does not fit the instrument (more than 16 multisounds or sounds, more than 0x40000 words, a block
    // shorter than its sounds) and then changes nothing. A half-received message is dropped.
    void load(const SystemImage& image);

    // Read access for tests: copies, taken under the lock.
    std::vector<EmulatorProgram> programs() const;
    EmulatorProgram outputBuffer() const;
    std::vector<MultisoundListEntry> multisoundList() const;
    std::vector<ByteVector> multisoundBlocks() const; // index = multisound number; empty = no block held
    ByteVector waveMemory() const;                    // all 2 x 0x40000 bytes
    ByteVector waveMemory(std::uint32_t startWord, std::uint32_t words) const; // clamped to the memory
    // Every complete SysEx message received since construction, of any kind and for any channel.
    std::uint64_t messagesReceived() const;
    // The last messages received (oldest first; see kLoggedMessages, kLoggedBytes), so that a test can check
    // what a client sent and that it sent nothing more. clearReceivedLog empties it.
    std::vector<ByteVector> receivedLog() const;
    void clearReceivedLog();
    // What a complete receive of the instrument would give: programs, list, and per list entry its block and
    // its words, from back-to-back addresses that follow each block's own length. Throws std::runtime_error
    // when a list entry has no block.
    SystemImage system() const;

private:
    struct Memory {
        std::array<EmulatorProgram, kProgramCount> programs;
        EmulatorProgram outputBuffer;
        std::vector<std::array<std::uint8_t, 14>> list;               // 8 name bytes + split length, as sent
        std::array<std::optional<ByteVector>, kMaxMultisounds> blocks; // by multisound number
        ByteVector wave;                                              // 2 bytes per word
    };

    void feed(std::uint8_t byte, ByteVector& out);
    void completeMessage(ByteVector& out);
    bool silent() const; // the faults that make it ignore everything
    void emit(ByteVector reply, ByteVector& out);
    void spoilReply(ByteVector& reply);

    // EmulatorMessages.cpp
    ByteVector handleMessage(const ByteVector& m, bool overflowed);
    ByteVector header(std::uint8_t function) const;
    ByteVector ack(std::uint8_t code) const;
    ByteVector programDump(std::uint8_t number) const;
    ByteVector programNameList() const;
    ByteVector multisoundListDump();
    ByteVector multisoundDump(std::uint8_t number);
    ByteVector pcmDump(const ByteVector& m);
    bool storeDump(const ByteVector& m, bool overflowed);
    bool storeProgram(const ByteVector& m);
    bool storeMultisoundList(const ByteVector& m);
    bool storeMultisound(const ByteVector& m);
    bool storePcm(const ByteVector& m);
    void channelByte(std::uint8_t byte);
    void memoryChanged() const;

    static void clearWave(Memory& memory);

    const std::uint8_t channel_;
    mutable std::mutex mutex_;
    Memory memory_;
    EmulatorFaults faults_;
    int messagesReceived_ = 0; // since setFaults
    std::uint64_t totalMessages_ = 0;
    std::deque<ByteVector> log_;
    int dumpsReceived_ = 0;
    int pcmRepliesSent_ = 0;
    int pcmDumpsStored_ = 0;
    int listRepliesSent_ = 0;
    int blockRepliesSent_ = 0;
    int blockRequests_ = 0;
    int repliesSent_ = 0; // all but identity answers
    unsigned noiseIndex_ = 0;
    std::atomic<bool> throttled_{false};
    std::function<void()> changeListener_;

    // MIDI IN parser state.
    ByteVector message_;
    bool inSysEx_ = false;
    bool overflowed_ = false;
    std::uint8_t runningStatus_ = 0;
};
