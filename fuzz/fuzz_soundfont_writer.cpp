// SPDX-License-Identifier: GPL-3.0-or-later
// The SoundFont writer on an arbitrary multisound: every size field must add up, and every index
// a player follows (bags to generators, zones to samples, samples into the sample data with their
// 46 zero points) must stay inside what it points into.
#include "SoundFontBuilder.h"
#include "WriterInput.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

std::uint16_t le16(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// The chunks of a list's body, by id; each must fit the body exactly (with its pad byte).
std::map<std::string, std::string> chunksOf(const std::string& body, std::size_t from)
{
    std::map<std::string, std::string> chunks;
    std::size_t at = from;
    while (at < body.size()) {
        require(at + 8 <= body.size());
        const std::uint32_t size = le32(body, at + 4);
        require(size <= body.size() - at - 8);
        chunks[body.substr(at, 4)] = body.substr(at + 8, size);
        at += 8 + size + (size & 1);
    }
    require(at == body.size());
    return chunks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Multisound multisound = writerInput(data, size);
    std::ostringstream out(std::ios::binary);
    buildSoundFont(multisound, 2024, 3, 5)->write(out);
    const std::string file = out.str();

    require(file.size() >= 12 && file.compare(0, 4, "RIFF") == 0 && file.compare(8, 4, "sfbk") == 0);
    require(le32(file, 4) == file.size() - 8);
    // Three lists, all with the id "LIST", told apart by their type.
    std::size_t at = 12;
    std::map<std::string, std::map<std::string, std::string>> byType;
    while (at < file.size()) {
        require(at + 12 <= file.size() && file.compare(at, 4, "LIST") == 0);
        const std::uint32_t listSize = le32(file, at + 4);
        require(listSize >= 4 && listSize <= file.size() - at - 8);
        const std::string body = file.substr(at + 8, listSize);
        byType[body.substr(0, 4)] = chunksOf(body, 4);
        at += 8 + listSize;
    }
    require(byType.count("INFO") && byType.count("sdta") && byType.count("pdta"));

    const std::string& smpl = byType["sdta"]["smpl"];
    require(!smpl.empty() && smpl.size() % 2 == 0);
    const std::uint32_t points = static_cast<std::uint32_t>(smpl.size() / 2);
    auto& pdta = byType["pdta"];
    const std::string& shdr = pdta["shdr"];
    const std::string& igen = pdta["igen"];
    const std::string& ibag = pdta["ibag"];
    const std::string& inst = pdta["inst"];
    require(shdr.size() % 46 == 0 && igen.size() % 4 == 0 && ibag.size() % 4 == 0 && inst.size() == 44);
    const std::size_t samples = shdr.size() / 46 - 1; // the last is the terminal "EOS"
    for (std::size_t s = 0; s < samples; ++s) {
        const std::uint32_t start = le32(shdr, 46 * s + 20), end = le32(shdr, 46 * s + 24);
        const std::uint32_t loopStart = le32(shdr, 46 * s + 28), loopEnd = le32(shdr, 46 * s + 32);
        require(start <= loopStart && loopStart <= loopEnd && loopEnd <= end && end <= points);
        // A sound without samples adds no points; every other is followed by its 46 zero points.
        require(start == end || end + 46 <= points);
    }
    const std::size_t generators = igen.size() / 4, bags = ibag.size() / 4;
    require(le16(igen, igen.size() - 4) == 60); // endOper closes the generators
    std::uint16_t previous = 0;
    for (std::size_t b = 0; b < bags; ++b) {
        const std::uint16_t first = le16(ibag, 4 * b);
        require(first >= previous && first < generators);
        previous = first;
    }
    require(le16(inst, 42) + 1u == bags); // "EOI" points at the terminal bag
    for (std::size_t g = 0; g < generators; ++g)
        if (le16(igen, 4 * g) == 53) // sampleID
            require(le16(igen, 4 * g + 2) < samples);
    return 0;
}
