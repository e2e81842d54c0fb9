// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstrumentZone.h"
#include "MultisoundImport.h"

#include <memory>
#include <string>
#include <vector>

// A multisound from an instrument's zones (a SoundFont preset, an SFZ file). The DSS-1 plays one
// sound per key, at most 16 sounds, each from one key above the top key of the sound below: of
// zones that share keys (velocity layers, a second layer) the ones that cover the most keys are
// kept, the loudest layer first, and a warning names those left out. The kept zones' key ranges
// become the top keys, their attenuation the sounds' level, a zone of one pitch on every key a
// sound that does not follow the keyboard; placement, resampling and loops are the audio import's.
class InstrumentImport {
public:
    // Throws std::runtime_error when the zones kept cannot make a multisound (their root keys do
    // not rise with their keys).
    explicit InstrumentImport(Instrument instrument);

    std::size_t soundCount() const { return import->soundCount(); }
    // What could not be carried over ("FILE: zone NAME: ..."), for warnings.
    const std::vector<std::string>& notes() const { return remarks; }
    std::vector<RateNeed> wordsAtEachRate() const { return import->wordsAtEachRate(); }
    const std::string& instrumentName() const { return name; }

    // As MultisoundImport::build, with the zones' top keys and levels.
    Multisound build(const std::string& multisoundName, int rate, std::uint8_t number,
                     const ProgressCallback& progress = {});

private:
    std::unique_ptr<MultisoundImport> import;
    std::vector<int> topKeys;
    std::vector<std::uint8_t> levels;
    std::vector<bool> keyFollow;
    std::vector<int> rootKeys;
    std::vector<std::string> remarks;
    std::string name;
};

// The zones a DSS-1 multisound keeps of these (at most 16, no two on one key): the zone that adds
// the most keys not yet covered first (on a tie the louder layer, then the earlier zone), until 16
// are kept or no zone adds a key. Returns the kept zones' indices ordered by their lowest key.
std::vector<std::size_t> zonesThatCoverTheKeyboard(const std::vector<InstrumentZone>& zones);

// The level byte (64 = full) for an attenuation in centibels, the inverse of the SoundFont
// export's round((64 - level) * 1440 / 63); kept within 0-64.
std::uint8_t levelForAttenuation(double centibels);

// An instrument name as a DSS-1 multisound name: the printable characters a DSS-1 name may hold,
// cut to 8 and padded with spaces; "NEW" when none is left.
std::string multisoundNameFor(const std::string& instrumentName);
