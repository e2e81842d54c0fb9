// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentImport.h"

#include "KeyNames.h"
#include "MultisoundName.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

constexpr std::size_t kMaxSounds = 16;

// A detune beyond the fine tune's reach (-51 to +50 cents) moves the root key by whole semitones,
// so that the fine tune holds the rest; one within it stays, so that a sound exported with its
// fine tune at either end comes back on its own root key.
void foldSemitones(InstrumentZone& zone, std::vector<std::string>& notes)
{
    if (zone.detuneCents >= -51.0 && zone.detuneCents <= 50.0)
        return;
    const int semitones = static_cast<int>(std::lround(zone.detuneCents / 100.0));
    const int root = zone.rootKey - semitones;
    if (root < 0 || root > 127) {
        notes.push_back(zone.name + ": its tuning puts its root key outside the keyboard; it keeps the key "
                        + keyName(zone.rootKey));
        zone.detuneCents = 0;
        return;
    }
    zone.rootKey = root;
    zone.detuneCents -= 100.0 * semitones;
}

} // namespace

std::uint8_t levelForAttenuation(double centibels)
{
    const double level = 64.0 - std::round(centibels * 63.0 / 1440.0);
    return static_cast<std::uint8_t>(std::clamp(level, 0.0, 64.0));
}

std::string multisoundNameFor(const std::string& instrumentName)
{
    std::string name;
    for (const char c : instrumentName)
        if (name.size() < 8 && c >= 0x20 && c <= 0x7E && c != '"' && c != '*' && c != '?' && (c != ' ' || !name.empty()))
            name.push_back(c);
    if (name.empty())
        name = "NEW";
    return newMultisoundName(name);
}

std::vector<std::size_t> zonesThatCoverTheKeyboard(const std::vector<InstrumentZone>& zones)
{
    std::array<bool, 128> covered{};
    std::vector<std::size_t> kept;
    std::vector<bool> taken(zones.size(), false);
    while (kept.size() < kMaxSounds) {
        std::size_t best = zones.size();
        int bestGain = 0;
        for (std::size_t i = 0; i < zones.size(); ++i) {
            if (taken[i])
                continue;
            int gain = 0;
            for (int k = std::max(0, zones[i].lowKey); k <= std::min(127, zones[i].highKey); ++k)
                gain += covered[static_cast<std::size_t>(k)] ? 0 : 1;
            if (gain > bestGain || (gain == bestGain && gain > 0 && zones[i].highVelocity > zones[best].highVelocity)) {
                best = i;
                bestGain = gain;
            }
        }
        if (best == zones.size())
            break;
        taken[best] = true;
        kept.push_back(best);
        for (int k = std::max(0, zones[best].lowKey); k <= std::min(127, zones[best].highKey); ++k)
            covered[static_cast<std::size_t>(k)] = true;
    }
    std::sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) {
        return zones[a].lowKey != zones[b].lowKey ? zones[a].lowKey < zones[b].lowKey : a < b;
    });
    return kept;
}

InstrumentImport::InstrumentImport(Instrument instrument) : remarks(std::move(instrument.notes)), name(instrument.name)
{
    std::vector<InstrumentZone>& zones = instrument.zones;
    if (zones.empty())
        throw std::runtime_error("The instrument " + name + " has no zones to make sounds of.");
    const std::vector<std::size_t> kept = zonesThatCoverTheKeyboard(zones);
    std::vector<std::string> leftOut;
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (std::find(kept.begin(), kept.end(), i) == kept.end())
            leftOut.push_back(zones[i].name + " (" + keyName(zones[i].lowKey) + "-" + keyName(zones[i].highKey) + ")");
    if (!leftOut.empty()) {
        std::string text = std::to_string(leftOut.size()) + " of the " + std::to_string(zones.size())
                           + " zones are left out (a DSS-1 multisound plays one sound per key, 16 at most): ";
        for (std::size_t i = 0; i < leftOut.size(); ++i)
            text += (i == 0 ? "" : ", ") + leftOut[i];
        remarks.push_back(text);
    }

    std::vector<std::unique_ptr<SoundSource>> sources;
    for (std::size_t n = 0; n < kept.size(); ++n) {
        InstrumentZone zone = std::move(zones[kept[n]]);
        foldSemitones(zone, remarks);
        // Each sound reaches up to the key below the next one's lowest.
        int top = std::min(zone.highKey, 127);
        if (n + 1 < kept.size())
            top = std::min(top, zones[kept[n + 1]].lowKey - 1);
        // A zone of one pitch on every key plays the same from any root key: one above the sound
        // below keeps the roots rising (drum kits often give every zone the same).
        if (!zone.followsKeyboard && !rootKeys.empty() && zone.rootKey <= rootKeys.back() && rootKeys.back() < 127)
            zone.rootKey = std::max(rootKeys.back() + 1, std::min(zone.lowKey, 127));
        if (!rootKeys.empty() && zone.rootKey <= rootKeys.back())
            throw std::runtime_error("The zones of " + name + " play from root keys that do not rise with their keys ("
                                     + sources.back()->path() + " from " + keyName(rootKeys.back()) + ", "
                                     + zone.name + " from " + keyName(zone.rootKey)
                                     + "); each sound of a DSS-1 multisound needs a root key above the one below it.");
        topKeys.push_back(top);
        levels.push_back(levelForAttenuation(zone.attenuationCb));
        keyFollow.push_back(zone.followsKeyboard);
        if (zone.attenuationCb > 1463.0 || zone.attenuationCb < 0)
            remarks.push_back(zone.name + ": its attenuation of " + std::to_string(zone.attenuationCb / 10.0).substr(0, 5)
                              + " dB is beyond the DSS-1's level range and is kept within it");
        rootKeys.push_back(zone.rootKey);
        sources.push_back(std::make_unique<ZoneSource>(std::move(zone)));
    }
    import = std::make_unique<MultisoundImport>(std::move(sources), MultisoundImport::Options{});
    remarks.insert(remarks.end(), import->notes().begin(), import->notes().end());
}

Multisound InstrumentImport::build(const std::string& multisoundName, int rate, std::uint8_t number,
                                   const ProgressCallback& progress)
{
    Multisound multisound = import->build(multisoundName, rate, number, progress);
    if (multisound.soundCount() != static_cast<int>(topKeys.size()))
        throw std::runtime_error("The multisound " + multisoundName + " came out with "
                                 + std::to_string(multisound.soundCount()) + " sounds instead of "
                                 + std::to_string(topKeys.size()) + ".");
    for (std::size_t i = 0; i < topKeys.size(); ++i) {
        std::uint8_t* record = multisound.params.data() + MultisoundLayout::kHeaderSize + MultisoundLayout::kRecordSize * i;
        // The audio import keeps its sounds in root key order, which the zones' already are.
        record[MultisoundLayout::kTopKey] = static_cast<std::uint8_t>(topKeys[i]);
        record[MultisoundLayout::kLevel] = levels[i];
        if (!keyFollow[i])
            record[MultisoundLayout::kFrequency] |= 0x40;
    }
    return multisound;
}
