// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstrumentZone.h"
#include "MultisoundImport.h"

#include <memory>
#include <string>
#include <vector>

// A multisound from an instrument's zones (a SoundFont preset, an SFZ file). The DSS-1 plays one
// sound per key, at most 16 sounds, each from one key above the top key of the sound below, with
// root keys that rise: whole semitones of a zone's tuning go into its root key, neighbouring zones
// of one sound played alike are merged, and of zones that share keys (velocity layers, a second
// layer) the ones that cover the keyboard best are kept (see zonesThatCoverTheKeyboard); a
// warning names those left out. The kept zones' key ranges
// become the top keys, their attenuation the sounds' level, a zone of one pitch on every key a
// sound that does not follow the keyboard; placement, resampling and loops are the audio import's.
class InstrumentImport {
public:
    // Throws std::runtime_error when the zones kept cannot make a multisound (zones of one pitch on
    // every key leave no root key free between those around them).
    explicit InstrumentImport(Instrument instrument);

    std::size_t soundCount() const { return import->soundCount(); }
    // What could not be carried over ("FILE: zone NAME: ..."), for warnings.
    const std::vector<std::string>& notes() const { return remarks; }
    std::vector<RateNeed> wordsAtEachRate() const { return import->wordsAtEachRate(); }
    // The lowest rate that keeps the zones' bandwidth (MultisoundImport::sufficientRate).
    int sufficientRate() const { return import->sufficientRate(); }
    const std::string& instrumentName() const { return name; }

    // As MultisoundImport::build, with the zones' top keys and levels. What the build finds in the
    // samples themselves (clipping, say) is added to notes().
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
    std::size_t importNotesTaken = 0; // of import->notes(), those already in remarks
};

// Zones that play one sample the same way (root, tuning, level, loop, velocities) on neighbouring
// keys become one: SoundFonts often cut a sample's range into many zones that differ only in what
// a DSS-1 sound does not have (filters, envelopes, modulators).
void mergeNeighbouringZones(std::vector<InstrumentZone>& zones);

// The zones a DSS-1 multisound keeps of these: at most 16, ordered by their lowest keys, each cut
// short below the next one's lowest key, root keys rising with the keys (among the zones that
// follow the keyboard). Of all such chains the one that covers the most keys; of those, the one
// that plays the keys closest to their zones' roots (a finer multisample over one sample stretched
// across the keyboard); then the louder layers; then the first found. Returns the kept zones'
// indices ordered by their lowest key.
std::vector<std::size_t> zonesThatCoverTheKeyboard(const std::vector<InstrumentZone>& zones);

// The level byte (64 = full) for an attenuation in centibels, the inverse of the SoundFont
// export's round((64 - level) * 1440 / 63); kept within 0-64.
std::uint8_t levelForAttenuation(double centibels);

// An instrument name as a DSS-1 multisound name: the printable characters a DSS-1 name may hold,
// cut to 8 and padded with spaces; "NEW" when none is left.
std::string multisoundNameFor(const std::string& instrumentName);
