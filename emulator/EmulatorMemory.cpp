// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dss1Emulator.h"

#include "ShownText.h"
#include "SplitValue.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// Words of silence (2048, the zero line) in transfer form: low byte 0x00, high byte 0x40.
constexpr std::uint8_t kSilenceLow = 0x00;
// In the high 7-bit byte 0x40 weighs 64 x 128 = 8192; without the two low-order bits of the
// transfer form that is 8192 / 4 = 2048.
constexpr std::uint8_t kSilenceHigh = 0x40;

// Gives exactly eight characters: longer names are cut, shorter ones padded with spaces, and an
// empty one becomes eight spaces. load relies on this when it copies a name in front of the split
// length.
std::string fixedName(const std::string& name)
{
    std::string result = name.substr(0, 8);
    result.resize(8, ' ');
    return result;
}

// The size a block must have for the sound count in the low six bits of byte 15: two sounds give
// 17 + 36 x 2 = 89. It reads byte 15 unchecked, so the caller must first make sure the block is
// long enough.
std::size_t blockSizeFor(const ByteVector& block)
{
    return 17 + 36 * std::size_t{static_cast<std::uint8_t>(block[15] & 0x3F)};
}

} // namespace

void Dss1Emulator::clearWave(Memory& memory)
{
    // On a wave that already has its full size this changes nothing, so the loop has to rewrite
    // every word.
    memory.wave.resize(2 * std::size_t{kWaveWords});
    for (std::size_t i = 0; i < memory.wave.size(); i += 2) {
        memory.wave[i] = kSilenceLow;
        memory.wave[i + 1] = kSilenceHigh;
    }
}

void Dss1Emulator::load(const SystemImage& image)
{
    if (image.multisoundList.size() > kMaxMultisounds || image.multisounds.size() > kMaxMultisounds)
        throw std::runtime_error("The DSS-1 holds at most 16 multisounds.");
    // The reverse is accepted: multisounds beyond the list are stored as blocks too, though
    // system() returns only those with a list entry.
    if (image.multisounds.size() < image.multisoundList.size())
        throw std::runtime_error("The System has fewer multisounds than multisound list entries.");

    // Everything is built in this local Memory, so a throw further down leaves the emulator's own
    // memory as it was, and the lock is needed only for the final move.
    Memory memory;
    for (std::size_t k = 0; k < kProgramCount; ++k) {
        const Program program = k < image.programs.size() ? image.programs[k] : Program();
        memory.programs[k].name = fixedName(program.name);
        memory.programs[k].params = program.params;
        // Cuts a longer parameter block or fills a shorter one with zeros, so every stored program
        // has the same size.
        memory.programs[k].params.resize(Program::kParamsSize, 0);
    }
    memory.outputBuffer = memory.programs[0];

    for (const auto& entry : image.multisoundList) {
        std::array<std::uint8_t, 14> raw{};
        const std::string name = fixedName(entry.name);
        std::copy(name.begin(), name.end(), raw.begin());
        // The name takes bytes 0-7 of the 14, which leaves six for the length.
        writeSplitValue(raw.data() + 8, entry.length);
        memory.list.push_back(raw);
    }

    // Must come before the copying below, which writes into the wave without growing it. Words
    // that no multisound fills stay silent.
    clearWave(memory);
    // Counts words, not bytes, hence the doubling wherever it becomes an offset into the wave.
    std::size_t address = 0;
    for (std::size_t i = 0; i < image.multisounds.size(); ++i) {
        const Multisound& m = *image.multisounds[i];
        // The length is tested first so that blockSizeFor can read byte 15. A block with one sound
        // must have exactly 53 bytes.
        if (m.params.size() < 17 || blockSizeFor(m.params) != m.params.size())
            throw std::runtime_error("Multisound " + shownName(m.name()) + " has a parameter block that does not fit its sounds.");
        // A separate check, since the six-bit count in the block could be as high as 63 and still
        // match its size.
        if (m.soundCount() > static_cast<int>(kMaxSounds))
            throw std::runtime_error("Multisound " + shownName(m.name()) + " has more than 16 sounds.");
        const auto words = static_cast<std::size_t>(m.lengthInWords());
        // Filling the memory exactly is allowed: 0x30000 words in use plus 0x10000 more pass.
        if (address + words > kWaveWords)
            throw std::runtime_error("The System's data is too large to fit into a standard DSS-1.");
        ByteVector block = m.params;
        block[0] = static_cast<std::uint8_t>(i); // numbered by position, as a send numbers it
        memory.blocks[i] = std::move(block);
        const ByteVector& pcm = m.pcmData();
        // Surplus sample bytes are left out, as they would run into the next multisound; missing
        // ones leave silence. The address still moves on by the full length: with 100 words but
        // 150 bytes, 75 words are copied and the next multisound starts 100 words on.
        const std::size_t bytes = std::min(pcm.size(), 2 * words);
        std::copy_n(pcm.begin(), bytes, memory.wave.begin() + static_cast<std::ptrdiff_t>(2 * address));
        address += words;
    }

    // Memory and parser state change under one lock, so the rest of a half-received message cannot
    // be completed against the new memory.
    std::lock_guard lock(mutex_);
    memory_ = std::move(memory);
    message_.clear();
    inSysEx_ = false;
    overflowed_ = false;
    runningStatus_ = 0;
}

std::vector<EmulatorProgram> Dss1Emulator::programs() const
{
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released.
    return {memory_.programs.begin(), memory_.programs.end()};
}

EmulatorProgram Dss1Emulator::outputBuffer() const
{
    std::lock_guard lock(mutex_);
    return memory_.outputBuffer;
}

std::vector<MultisoundListEntry> Dss1Emulator::multisoundList() const
{
    std::lock_guard lock(mutex_);
    std::vector<MultisoundListEntry> entries;
    for (const auto& raw : memory_.list)
        entries.push_back({std::string(raw.begin(), raw.begin() + 8), readSplitValue(raw.data() + 8)});
    return entries;
}

std::vector<ByteVector> Dss1Emulator::multisoundBlocks() const
{
    std::lock_guard lock(mutex_);
    std::vector<ByteVector> blocks;
    // Empty slots are kept as empty vectors, so that the index stays the multisound number.
    for (const auto& block : memory_.blocks)
        blocks.push_back(block.value_or(ByteVector{}));
    return blocks;
}

ByteVector Dss1Emulator::waveMemory() const
{
    std::lock_guard lock(mutex_);
    return memory_.wave;
}

ByteVector Dss1Emulator::waveMemory(std::uint32_t startWord, std::uint32_t words) const
{
    std::lock_guard lock(mutex_);
    // A start beyond the memory gives an empty result. From word 0x3FFFF, a request for 10 words
    // gives one word, two bytes.
    const std::size_t first = std::min<std::size_t>(startWord, kWaveWords);
    const std::size_t last = std::min<std::size_t>(first + words, kWaveWords);
    return {memory_.wave.begin() + static_cast<std::ptrdiff_t>(2 * first),
            memory_.wave.begin() + static_cast<std::ptrdiff_t>(2 * last)};
}

SystemImage Dss1Emulator::system() const
{
    std::lock_guard lock(mutex_);
    SystemImage image;
    for (std::size_t k = 0; k < kProgramCount; ++k) {
        image.programs[k].name = memory_.programs[k].name;
        image.programs[k].params = memory_.programs[k].params;
    }
    std::size_t address = 0;
    // k is both the list position and the block number.
    for (std::size_t k = 0; k < memory_.list.size(); ++k) {
        const auto& raw = memory_.list[k];
        image.multisoundList.push_back({std::string(raw.begin(), raw.begin() + 8), readSplitValue(raw.data() + 8)});
        // A list can be stored before its blocks have arrived; EmulatorMemoryFile::writeOnce
        // catches this throw and skips that write.
        if (!memory_.blocks[k])
            throw std::runtime_error("The emulator holds no block for multisound " + std::to_string(k) + ".");
        auto m = std::make_unique<Multisound>();
        m->params = *memory_.blocks[k];
        // Lengths come from the stored blocks and may add up to more than the memory holds. From
        // address 0x3FFF0, a length of 0x20 yields only 0x10 words, and later multisounds get
        // none.
        const std::size_t first = std::min<std::size_t>(address, kWaveWords);
        const std::size_t last = std::min<std::size_t>(address + static_cast<std::size_t>(m->lengthInWords()), kWaveWords);
        m->setPcmData(ByteVector(memory_.wave.begin() + static_cast<std::ptrdiff_t>(2 * first),
                                 memory_.wave.begin() + static_cast<std::ptrdiff_t>(2 * last)));
        address += static_cast<std::size_t>(m->lengthInWords());
        image.multisounds.push_back(std::move(m));
    }
    return image;
}
