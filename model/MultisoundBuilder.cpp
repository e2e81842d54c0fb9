// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultisoundBuilder.h"

#include "KeyLayout.h"
#include "SampleQuantiser.h"
#include "ShownText.h"
#include "SoundLayout.h"
#include "SplitValue.h"
#include "SystemLimits.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace MultisoundLayout;

// Detunes beyond the range end on the nearest limit, 0 or 127, rather than being refused;
// nearestRootKey moves the root first when the detune is out of reach.
std::uint8_t fineTuneForCents(double cents)
{
    // For example, 10 cents gives 12.6, rounded to 13, so 77; 50 cents gives 127 and -50 cents
    // gives 1.
    const double tune = 64.0 + std::round(cents * 63.0 / 50.0);
    // The clamp must come before the cast, since converting an out-of-range double to an 8-bit
    // integer is undefined.
    return static_cast<std::uint8_t>(std::clamp(tune, 0.0, 127.0));
}

RootAndDetune nearestRootKey(int rootKey, double detuneCents)
{
    // Within the fine tune's reach (about -51 to +50 cents) the root stays: a DSS-1 sound tuned to
    // its lowest fine tune comes back byte for byte from an export.
    if (fineTuneReaches(detuneCents))
        return {rootKey, detuneCents};
    // A detune of -99 cents plays the sound lower: it was recorded almost a semitone high.
    const int shift = static_cast<int>(std::clamp(std::round(-detuneCents / 100.0), -127.0, 127.0));
    // At the ends of the keyboard the key moves less than the shift asks, or not at all.
    const int key = std::clamp(rootKey + shift, 0, 127);
    // The rest is counted from the key really reached, not from shift. Root 60 at +250 cents
    // shifts by -3 to key 57 and leaves -50 cents; root 126 at -300 cents stops at 127 and leaves
    // -200.
    return {key, detuneCents + 100.0 * (key - rootKey)};
}

namespace {

// Runs before buildMultisound lays out a single byte, so the code there may rely on non-empty
// sounds, rising roots and loops inside their sounds.
void checkSounds(const std::vector<NewSound>& sounds)
{
    if (sounds.empty())
        throw std::runtime_error("A multisound needs at least one sound.");
    if (sounds.size() > kMaxSoundsPerMultisound)
        throw std::runtime_error("A DSS-1 multisound holds at most 16 sounds; " + std::to_string(sounds.size())
                                 + " were given.");
    std::size_t total = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const NewSound& s = sounds[i];
        if (s.rootKey < 0 || s.rootKey > 127)
            throw std::runtime_error("The root key " + std::to_string(s.rootKey) + " of " + shownName(s.source)
                                     + " is not a MIDI key (0-127).");
        // Equal roots are refused too, not just falling ones.
        if (i > 0 && s.rootKey <= sounds[i - 1].rootKey)
            throw std::runtime_error("The sounds of a multisound need different root keys, in rising order: "
                                     + shownName(sounds[i - 1].source) + " and " + shownName(s.source) + " do not rise.");
        if (s.words.empty())
            throw std::runtime_error("The sound of " + shownName(s.source) + " holds no samples.");
        // A loop may end exactly on the last word: in a sound of 100 words, start 90 with length
        // 10 passes and length 11 does not.
        if (s.loop && (s.loop->length == 0 || s.loop->start + s.loop->length > s.words.size()))
            throw std::runtime_error("The loop of " + shownName(s.source) + " lies outside its sound.");
        total += s.words.size();
    }
    if (total > kMaxSystemWords)
        throw std::runtime_error("The multisound needs " + std::to_string(total) + " words; the DSS-1 holds "
                                 + std::to_string(kMaxSystemWords) + ".");
}

} // namespace

Multisound buildMultisound(const std::string& name, const std::vector<NewSound>& sounds, int sampleRate,
                           std::uint8_t number)
{
    const auto rateCode = sampleRateCode(sampleRate);
    if (!rateCode)
        throw std::runtime_error("The DSS-1 plays sounds at 48000, 32000, 24000 or 16000 Hz, not at "
                                 + std::to_string(sampleRate) + " Hz.");
    checkSounds(sounds);

    // Both lists keep one entry per sound, an empty range included, so their indices match the
    // sounds'.
    std::vector<int> roots;
    std::vector<std::optional<KeyRange>> ranges;
    for (const auto& s : sounds) {
        roots.push_back(s.rootKey);
        ranges.push_back(s.keys);
    }
    const std::vector<int> tops = topKeysForRanges(roots, ranges).value_or(topKeysForRoots(roots));
    const bool anyLoop = std::any_of(sounds.begin(), sounds.end(), [](const NewSound& s) { return s.loop.has_value(); });

    Multisound multisound;
    // Zero filling matters: record byte 2 and header byte 16 are not written below. Three sounds
    // take 17 + 3 * 36 = 125 bytes.
    multisound.params.assign(kHeaderSize + kRecordSize * sounds.size(), 0);
    multisound.params[0] = number;
    // A name shorter than 8 characters would leave zero bytes, not spaces, so it should arrive
    // padded, as newMultisoundName returns it.
    std::copy_n(name.begin(), std::min(name.size(), kNameLength), multisound.params.begin() + kNameOffset);
    // At most 16 sounds fit in the low six bits, so the count never touches the loop bit: three
    // sounds with a loop give 0x43.
    multisound.params[kSoundCountOffset] = static_cast<std::uint8_t>(sounds.size() | (anyLoop ? 0x40 : 0));

    int start = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const NewSound& s = sounds[i];
        const int words = static_cast<int>(s.words.size());
        // Without a loop, a sound of 500 words gets start 499 and length 1. The subtraction relies
        // on checkSounds having refused empty sounds.
        const WordLoop loop = s.loop ? *s.loop : WordLoop{s.words.size() - 1, 1};
        std::uint8_t* record = multisound.params.data() + kHeaderSize + kRecordSize * i;
        record[kTopKey] = static_cast<std::uint8_t>(tops[i]);
        record[kRootKey] = static_cast<std::uint8_t>(s.rootKey);
        record[kFineTune] = s.fineTune;
        record[kLevel] = 64;
        writeSplitValue(record + kSoundWordLength, words);
        writeSplitValue(record + kSoundPlayStartAddress, start);
        writeSplitValue(record + kSoundPlayStartAddress + 6, words);
        // With a sound starting at word 1000, a loop start of 200 is stored as 1200.
        writeSplitValue(record + kLoopStart, start + static_cast<int>(loop.start));
        writeSplitValue(record + kLoopLength, static_cast<int>(loop.length));
        record[kFrequency] = *rateCode;

        const ByteVector bytes = transferForm(s.words);
        multisound.mutablePcmData().insert(multisound.mutablePcmData().end(), bytes.begin(), bytes.end());
        start += words;
    }
    // After the last sound, start has become the total word count, which is the multisound's
    // length.
    writeSplitValue(multisound.params.data() + kLengthOffset, start);
    return multisound;
}
