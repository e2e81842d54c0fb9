// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFontReader.h"

#include "InputFile.h"

#include <array>
#include <optional>
#include <stdexcept>

namespace {

// A RIFF chunk inside the file: its identifier, the offset of its body and the body's size.
struct ChunkSpan {
    std::string id;
    std::size_t body = 0;
    // The body's size as the file gives it, without the 8-byte header and the pad byte.
    std::size_t size = 0;
};

std::uint16_t u16(const std::uint8_t* p)
{
    // Puts the bytes together in little-endian order whatever the host's order: 0x34 0x12 gives
    // 0x1234. Nothing checks the bounds, so callers must know that the bytes exist.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(const std::uint8_t* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would not
    // fit when shifted by 24.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A four-character code as text, with bytes outside printable ASCII shown as '?'.
std::string fourCc(const std::uint8_t* p)
{
    std::string id;
    for (int i = 0; i < 4; ++i)
        id.push_back(p[i] >= 0x20 && p[i] < 0x7F ? static_cast<char>(p[i]) : '?');
    return id;
}

// A name field: its bytes up to the first zero byte.
std::string nameField(const std::uint8_t* p, std::size_t width)
{
    std::string name;
    // A name that fills the whole field has no zero byte, so the width has to stop the loop too.
    for (std::size_t i = 0; i < width && p[i] != 0; ++i)
        name.push_back(static_cast<char>(p[i]));
    return name;
}

struct PdtaChunk {
    const char* id;
    std::size_t recordSize;
};
// The order is fixed: the enum in parse() uses the positions in this table as indices, so the two
// must change together.
constexpr std::array<PdtaChunk, 9> kPdtaChunks = {{{"phdr", 38}, {"pbag", 4}, {"pmod", 10}, {"pgen", 4}, {"inst", 22},
                                                   {"ibag", 4}, {"imod", 10}, {"igen", 4}, {"shdr", 46}}};

} // namespace

SoundFont::SoundFont(const std::string& path) : filePath(path)
{
    try {
        bytes = readWholeFile(path);
    } catch (const FileReadError& e) {
        throw std::runtime_error("Unable to open the SoundFont " + path + ": " + e.reason + ".");
    }
    parse();
}

SoundFont::SoundFont(std::vector<std::uint8_t> data, const std::string& path) : bytes(std::move(data)), filePath(path)
{
    // Opens no file; `path` serves as the name in error messages.
    parse();
}

void SoundFont::fail(const std::string& reason) const
{
    // Always throws. The checks in parse() count on this, as the lines after them read data that
    // the failed check has ruled out.
    throw std::runtime_error("The SoundFont " + filePath + " cannot be read: " + reason + ".");
}

std::vector<float> SoundFont::samplesBetween(std::size_t begin, std::size_t end) const
{
    std::vector<float> out;
    out.reserve(end - begin);
    // `begin` and `end` count 16-bit data points from the start of the smpl chunk, `end` excluded;
    // the caller must keep them in order and inside the chunk. Dividing by 32768 maps -32768 to
    // -1.0 and 16384 to 0.5, so +1.0 is never reached.
    for (std::size_t i = begin; i < end; ++i)
        out.push_back(static_cast<float>(static_cast<std::int16_t>(u16(bytes.data() + smplOffset + 2 * i))) / 32768.0f);
    return out;
}

void SoundFont::parse()
{
    const std::uint8_t* data = bytes.data();
    if (bytes.size() < 12)
        fail("it is too short for a RIFF header (" + std::to_string(bytes.size()) + " bytes)");
    if (fourCc(data) != "RIFF")
        fail("it is no RIFF file");
    if (fourCc(data + 8) != "sfbk")
        fail("it is a RIFF file of the form " + fourCc(data + 8) + ", not a SoundFont (sfbk)");
    // Counts from byte 8 and includes the four bytes of the form type, so the chunks lie between
    // byte 12 and 8 + riffSize. Bytes after that are ignored.
    const std::size_t riffSize = u32(data + 4);
    if (riffSize < 4)
        fail("its RIFF chunk is too short to hold its form type");
    // The 8 is taken from the file's size, known to be at least 12, rather than added to riffSize,
    // where the sum could wrap if size_t has 32 bits.
    if (riffSize > bytes.size() - 8)
        fail("its RIFF chunk says " + std::to_string(riffSize) + " bytes, but the file holds only "
             + std::to_string(bytes.size() - 8) + " after its header (the file is cut short)");

    // The chunks between `begin` and `end`, each checked to lie within them; `parent` names the
    // holder in messages. A missing pad byte after the last chunk is tolerated.
    const auto children = [&](std::size_t begin, std::size_t end, const std::string& parent) {
        std::vector<ChunkSpan> chunks;
        std::size_t at = begin;
        while (at < end) {
            if (end - at < 8)
                fail("the " + parent + " ends inside the header of a chunk at byte " + std::to_string(at));
            ChunkSpan chunk{fourCc(data + at), at + 8, u32(data + at + 4)};
            // Compares with the room left instead of computing the chunk's end, which a huge size
            // could make wrap. The test above guarantees that `end - chunk.body` is not negative.
            if (chunk.size > end - chunk.body)
                fail("its " + chunk.id + " chunk at byte " + std::to_string(at) + " says " + std::to_string(chunk.size)
                     + " bytes, but the " + parent + " holds only " + std::to_string(end - chunk.body) + " more");
            chunks.push_back(chunk);
            at = chunk.body + chunk.size;
            // Chunks start at even distances: a body of 5 bytes at byte 100 puts the next header
            // at 106, not 105.
            if (chunk.size % 2 == 1 && at < end)
                ++at;
        }
        return chunks;
    };

    // The lists may come in any order, and the first of each type counts. They are gathered before
    // any is read, because the presets and samples need chunks from several places.
    std::optional<ChunkSpan> info, sdta, pdta;
    for (const ChunkSpan& chunk : children(12, 8 + riffSize, "RIFF chunk")) {
        if (chunk.id != "LIST")
            continue;
        // Without this, `chunk.size - 4` below would wrap to a huge size.
        if (chunk.size < 4)
            fail("a LIST chunk at byte " + std::to_string(chunk.body - 8) + " is too short to hold its list type");
        const std::string type = fourCc(data + chunk.body);
        // From here on the span carries the list's type as its id and starts after it, so its body
        // can go straight to children().
        const ChunkSpan list{type, chunk.body + 4, chunk.size - 4};
        if (type == "INFO" && !info)
            info = list;
        else if (type == "sdta" && !sdta)
            sdta = list;
        else if (type == "pdta" && !pdta)
            pdta = list;
    }
    // The bank's name is optional, so a file without an INFO list still loads.
    if (info)
        for (const ChunkSpan& chunk : children(info->body, info->body + info->size, "INFO list"))
            if (chunk.id == "INAM")
                bankName = nameField(data + chunk.body, chunk.size);
    if (!sdta)
        fail("it has no sdta list (the sample data)");
    bool haveSmpl = false;
    for (const ChunkSpan& chunk : children(sdta->body, sdta->body + sdta->size, "sdta list")) {
        if (chunk.id == "smpl" && !haveSmpl) {
            // samplesBetween reads two bytes per data point, so a lone last byte could not be read
            // as one.
            if (chunk.size % 2 != 0)
                fail("its smpl chunk holds an odd number of bytes (" + std::to_string(chunk.size) + ")");
            smplOffset = chunk.body;
            smplBytes = chunk.size;
            haveSmpl = true;
        }
    }
    if (!haveSmpl)
        fail("its sdta list has no smpl chunk (the 16-bit samples)");
    if (!pdta)
        fail("it has no pdta list (the presets, instruments and sample headers)");

    // Filled by position in kPdtaChunks, so the order of the chunks in the file does not matter. A
    // repeated chunk is ignored.
    std::array<std::optional<ChunkSpan>, kPdtaChunks.size()> found;
    for (const ChunkSpan& chunk : children(pdta->body, pdta->body + pdta->size, "pdta list"))
        for (std::size_t k = 0; k < kPdtaChunks.size(); ++k)
            if (chunk.id == kPdtaChunks[k].id && !found[k])
                found[k] = chunk;
    std::array<std::size_t, kPdtaChunks.size()> count{};
    for (std::size_t k = 0; k < kPdtaChunks.size(); ++k) {
        const std::string id = kPdtaChunks[k].id;
        if (!found[k])
            fail("its pdta list has no " + id + " chunk");
        if (found[k]->size % kPdtaChunks[k].recordSize != 0)
            fail("its " + id + " chunk is " + std::to_string(found[k]->size) + " bytes long, not a whole number of "
                 + std::to_string(kPdtaChunks[k].recordSize) + "-byte records");
        count[k] = found[k]->size / kPdtaChunks[k].recordSize;
        // The last record is no preset, instrument, zone or sample; it marks where the one before
        // it ends. `count` includes it, hence the `i + 1 < count` in the loops below.
        if (count[k] == 0)
            fail("its " + id + " chunk lacks its closing record");
    }
    // Does no bounds check: `i` must be below count[k].
    const auto record = [&](std::size_t k, std::size_t i) { return data + found[k]->body + i * kPdtaChunks[k].recordSize; };
    enum { phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr };

    // Zones [firstBag, nextBag) of one preset or instrument, each with its generators.
    const auto zones = [&](std::size_t bagChunk, std::size_t genChunk, std::size_t firstBag, std::size_t nextBag,
                           const std::string& owner) {
        const std::string bagId = kPdtaChunks[bagChunk].id;
        const std::string genId = kPdtaChunks[genChunk].id;
        // `nextBag` itself must be a record, since the last zone reads the bag after it to learn
        // where its generators end. With 5 bags, `nextBag` may be 4 at most.
        if (nextBag < firstBag || nextBag >= count[bagChunk])
            fail("the zones of " + owner + " lie outside its " + bagId + " chunk (bags " + std::to_string(firstBag)
                 + " to " + std::to_string(nextBag) + " of " + std::to_string(count[bagChunk]) + ")");
        std::vector<SoundFontZone> result;
        for (std::size_t b = firstBag; b < nextBag; ++b) {
            const std::size_t firstGen = u16(record(bagChunk, b));
            const std::size_t nextGen = u16(record(bagChunk, b + 1));
            // Here the end may equal the count, because the generator at `nextGen` is never read.
            if (nextGen < firstGen || nextGen > count[genChunk])
                fail("a zone of " + owner + " has generators outside its " + genId + " chunk (" + std::to_string(firstGen)
                     + " to " + std::to_string(nextGen) + " of " + std::to_string(count[genChunk]) + ")");
            SoundFontZone zone;
            // The amount stays raw, as its meaning depends on the generator: a signed number, an
            // index or a pair of bytes.
            for (std::size_t g = firstGen; g < nextGen; ++g)
                zone.generators.push_back({u16(record(genChunk, g)), u16(record(genChunk, g) + 2)});
            result.push_back(std::move(zone));
        }
        return result;
    };

    // The addresses and the rate are taken over unchecked. soundFontInstrument checks them for the
    // samples a preset plays, so a damaged sample that no preset uses does not keep the file from
    // loading.
    for (std::size_t i = 0; i + 1 < count[shdr]; ++i) {
        const std::uint8_t* r = record(shdr, i);
        SoundFontSample s;
        s.name = nameField(r, 20);
        s.start = u32(r + 20);
        s.end = u32(r + 24);
        s.loopStart = u32(r + 28);
        s.loopEnd = u32(r + 32);
        s.sampleRate = u32(r + 36);
        s.originalPitch = r[40];
        // A signed byte, in cents: 0xFB means -5.
        s.pitchCorrection = static_cast<std::int8_t>(r[41]);
        s.link = u16(r + 42);
        s.type = u16(r + 44);
        samples.push_back(std::move(s));
    }
    for (std::size_t i = 0; i + 1 < count[inst]; ++i) {
        SoundFontInstrument instrument;
        instrument.name = nameField(record(inst, i), 20);
        // An instrument's zones run up to the first bag of the next record: first bags of 0, 3 and
        // 7 give the first instrument bags 0 to 2 and the second 3 to 6. For the last instrument
        // the closing record supplies the end.
        instrument.zones = zones(ibag, igen, u16(record(inst, i) + 20), u16(record(inst, i + 1) + 20),
                                 "the instrument " + instrument.name);
        instruments.push_back(std::move(instrument));
    }
    for (std::size_t i = 0; i + 1 < count[phdr]; ++i) {
        const std::uint8_t* r = record(phdr, i);
        SoundFontPreset preset;
        preset.name = nameField(r, 20);
        preset.preset = u16(r + 20);
        preset.bank = u16(r + 22);
        // Works as for the instruments, but on the preset's own bag and generator chunks. The
        // instrument numbers in these zones are not checked until soundFontInstrument follows
        // them.
        preset.zones = zones(pbag, pgen, u16(r + 24), u16(record(phdr, i + 1) + 24), "the preset " + preset.name);
        presets.push_back(std::move(preset));
    }
}
