// SPDX-License-Identifier: GPL-3.0-or-later
// The SoundFont reader and the SFZ parser on arbitrary bytes: a damaged file is refused with an
// error and never read past its end, and every zone a preset yields lies inside its samples.
#include "SfzReader.h"
#include "SoundFontInstrument.h"
#include "SoundFontReader.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition) {
        std::fputs("instrument read: a zone lies outside its samples\n", stderr);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const SoundFont font(std::vector<std::uint8_t>(data, data + size), "fuzz.sf2");
        for (std::size_t i = 0; i < font.presets.size() && i < 8; ++i) {
            try {
                const Instrument instrument = soundFontInstrument(font, i);
                for (const InstrumentZone& zone : instrument.zones) {
                    require(!zone.samples.empty() && zone.sampleRate > 0);
                    require(zone.lowKey <= zone.highKey && zone.lowKey >= 0 && zone.highKey <= 127);
                    require(!zone.loop || (zone.loop->start < zone.loop->end && zone.loop->end <= zone.samples.size()));
                }
            } catch (const std::runtime_error&) {
                // a damaged preset, refused
            }
        }
    } catch (const std::runtime_error&) {
        // a damaged file, refused
    }
    const SfzFile sfz = parseSfz(std::string(reinterpret_cast<const char*>(data), size));
    for (const SfzRegion& region : sfz.regions)
        for (const auto& [name, value] : region.opcodes)
            require(!name.empty());
    return 0;
}
