// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentImport.h"

#include "KeyNames.h"
#include "MultisoundName.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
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

namespace {

bool sameSound(const InstrumentZone& a, const InstrumentZone& b)
{
    const bool sameLoop = a.loop.has_value() == b.loop.has_value()
                          && (!a.loop || (a.loop->start == b.loop->start && a.loop->end == b.loop->end));
    return a.sampleRate == b.sampleRate && a.rootKey == b.rootKey && a.detuneCents == b.detuneCents
           && a.attenuationCb == b.attenuationCb && a.followsKeyboard == b.followsKeyboard
           && a.highVelocity == b.highVelocity && sameLoop && a.samples == b.samples;
}

// How well a chain of zones (ordered by lowest key, each cut short below the next one's lowest
// key) covers the keyboard: keys covered first, then the least transposition (summed over the keys,
// of how far each key lies from the root of the zone that plays it: a finer multisample wins over
// one sample stretched across the keyboard), then the louder layers.
struct Coverage {
    int keys = 0;
    long long distance = 0;
    int loudness = 0;

    bool betterThan(const Coverage& o) const
    {
        if (keys != o.keys)
            return keys > o.keys;
        if (distance != o.distance)
            return distance < o.distance;
        return loudness > o.loudness;
    }
};

// The keys [from, to] played by the zone: their count and transposition.
Coverage keysOf(const InstrumentZone& z, int from, int to)
{
    Coverage c;
    for (int k = std::max(from, 0); k <= std::min(to, 127); ++k) {
        ++c.keys;
        c.distance += z.followsKeyboard ? std::abs(k - z.rootKey) : 0;
    }
    return c;
}

} // namespace

void mergeNeighbouringZones(std::vector<InstrumentZone>& zones)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < zones.size() && !merged; ++i)
            for (std::size_t j = 0; j < zones.size() && !merged; ++j)
                if (j != i && zones[j].lowKey == zones[i].highKey + 1 && sameSound(zones[i], zones[j])) {
                    zones[i].highKey = zones[j].highKey;
                    zones.erase(zones.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
}

std::vector<std::size_t> zonesThatCoverTheKeyboard(const std::vector<InstrumentZone>& zones)
{
    std::vector<std::size_t> order(zones.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return zones[a].lowKey != zones[b].lowKey ? zones[a].lowKey < zones[b].lowKey : zones[a].highKey < zones[b].highKey;
    });
    // best[n][c]: the best chain of c + 1 zones that ends with order[n]; from[n][c] its zone before.
    const std::size_t n = order.size();
    std::vector<std::array<std::optional<Coverage>, kMaxSounds>> best(n);
    std::vector<std::array<std::size_t, kMaxSounds>> from(n);
    for (std::size_t i = 0; i < n; ++i) {
        const InstrumentZone& cur = zones[order[i]];
        const Coverage alone = keysOf(cur, cur.lowKey, cur.highKey);
        if (alone.keys == 0)
            continue;
        best[i][0] = Coverage{alone.keys, alone.distance, cur.highVelocity};
        from[i][0] = n;
        for (std::size_t j = 0; j < i; ++j) {
            const InstrumentZone& prev = zones[order[j]];
            if (prev.lowKey >= cur.lowKey || cur.highKey <= prev.highKey
                || (prev.followsKeyboard && cur.followsKeyboard && prev.rootKey >= cur.rootKey))
                continue;
            // The zone before gives up its keys from this one's lowest on.
            const Coverage lost = keysOf(prev, cur.lowKey, prev.highKey);
            const Coverage gained = keysOf(cur, cur.lowKey, cur.highKey);
            for (std::size_t c = 1; c < kMaxSounds; ++c) {
                if (!best[j][c - 1])
                    continue;
                Coverage chain = *best[j][c - 1];
                chain.keys += gained.keys - lost.keys;
                chain.distance += gained.distance - lost.distance;
                chain.loudness += cur.highVelocity;
                if (!best[i][c] || chain.betterThan(*best[i][c])) {
                    best[i][c] = chain;
                    from[i][c] = j;
                }
            }
        }
    }
    std::size_t end = n, count = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < kMaxSounds; ++c)
            if (best[i][c] && (end == n || best[i][c]->betterThan(*best[end][count]))) {
                end = i;
                count = c;
            }
    std::vector<std::size_t> kept;
    for (std::size_t i = end, c = count; i != n; --c) {
        kept.push_back(order[i]);
        if (c == 0)
            break;
        i = from[i][c];
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

InstrumentImport::InstrumentImport(Instrument instrument) : remarks(std::move(instrument.notes)), name(instrument.name)
{
    std::vector<InstrumentZone>& zones = instrument.zones;
    if (zones.empty())
        throw std::runtime_error("The instrument " + name + " has no zones to make sounds of.");
    for (InstrumentZone& zone : zones)
        foldSemitones(zone, remarks);
    mergeNeighbouringZones(zones);
    const std::vector<std::size_t> kept = zonesThatCoverTheKeyboard(zones);
    std::vector<std::string> leftOut;
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (std::find(kept.begin(), kept.end(), i) == kept.end())
            leftOut.push_back(zones[i].name + " (" + keyName(zones[i].lowKey) + "-" + keyName(zones[i].highKey) + ")");
    if (!leftOut.empty()) {
        std::string text = std::to_string(leftOut.size()) + " of the " + std::to_string(zones.size())
                           + " zones are left out (a DSS-1 multisound plays one sound per key, 16 at most, their root "
                             "keys rising with their keys): ";
        for (std::size_t i = 0; i < leftOut.size(); ++i)
            text += (i == 0 ? "" : ", ") + leftOut[i];
        remarks.push_back(text);
    }

    std::vector<std::unique_ptr<SoundSource>> sources;
    for (std::size_t n = 0; n < kept.size(); ++n) {
        InstrumentZone zone = std::move(zones[kept[n]]);
        // Each sound reaches up to the key below the next one's lowest.
        int top = std::min(zone.highKey, 127);
        if (n + 1 < kept.size())
            top = std::min(top, zones[kept[n + 1]].lowKey - 1);
        // A zone of one pitch on every key plays the same from any root key: one above the sound
        // below keeps the roots rising (drum kits often give every zone the same).
        if (!zone.followsKeyboard) {
            const int below = rootKeys.empty() ? -1 : rootKeys.back();
            int above = 128;
            for (std::size_t m = n + 1; m < kept.size() && above == 128; ++m)
                if (zones[kept[m]].followsKeyboard)
                    above = zones[kept[m]].rootKey;
            if (zone.rootKey <= below || zone.rootKey >= above)
                zone.rootKey = below + 1;
        }
        if (zone.rootKey > 127 || (!rootKeys.empty() && zone.rootKey <= rootKeys.back()))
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
    importNotesTaken = import->notes().size();
}

Multisound InstrumentImport::build(const std::string& multisoundName, int rate, std::uint8_t number,
                                   const ProgressCallback& progress)
{
    Multisound multisound = import->build(multisoundName, rate, number, progress);
    remarks.insert(remarks.end(), import->notes().begin() + static_cast<std::ptrdiff_t>(importNotesTaken),
                   import->notes().end());
    importNotesTaken = import->notes().size();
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
