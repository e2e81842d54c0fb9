// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFontBuilder.h"

#include "ChunkRecords.h"
#include "ChunkSmpl.h"
#include "SplitValue.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include <array>

using namespace MultisoundLayout;

#ifndef TABREL_SOUNDFONT_COPYRIGHT
#define TABREL_SOUNDFONT_COPYRIGHT "Exported with Tabrel."
#endif

std::string soundFontDate(int year, int month, int day)
{
    static const std::array<const char*, 12> months = {"January", "February", "March",     "April",   "May",      "June",
                                                       "July",    "August",   "September", "October", "November", "December"};
    // A month outside 1 to 12 gives an empty name instead of an index outside the array.
    const char* monthName = month >= 1 && month <= 12 ? months[static_cast<std::size_t>(month - 1)] : "";
    return std::string(monthName) + " " + std::to_string(day) + ", " + std::to_string(year);
}

std::string soundFontCopyright()
{
    return TABREL_SOUNDFONT_COPYRIGHT;
}

std::unique_ptr<ChunkSFRoot> buildSoundFont(const Multisound& multisound, int year, int month, int day)
{
    auto smpl = std::make_unique<Chunk_smpl>();
    auto phdr = std::make_unique<Chunk_phdr>();
    auto pbag = std::make_unique<Chunk_pbag>();
    auto pmod = std::make_unique<Chunk_pmod>();
    auto pgen = std::make_unique<Chunk_pgen>();
    auto inst = std::make_unique<Chunk_inst>();
    auto ibag = std::make_unique<Chunk_ibag>();
    auto imod = std::make_unique<Chunk_imod>();
    auto igen = std::make_unique<Chunk_igen>();
    auto shdr = std::make_unique<Chunk_shdr>();

    const std::string name = multisound.name();
    const int soundCount = multisound.soundCount();
    const bool loop = multisound.loopSwitch();
    // Key ranges, tuning and level come from the one place the renderer also plays by.
    const std::vector<SoundTuning> tunings = multisoundTuning(multisound);

    // A zone-less instrument (a multisound without sounds) gets no global zone either.
    if (soundCount > 0) {
        // The bag stores the index where its generators begin, so it is added while that index is
        // still 0. The zone ends where the next bag begins, at 2.
        ibag->addBag(0, 0);
        igen->records.push_back({Generator::kReleaseVolEnv, kGlobalReleaseVolEnv});
        igen->records.push_back({Generator::kSustainVolEnv, kGlobalSustainVolEnv});
    }

    for (int i = 0; i < soundCount; ++i) {
        const Sound sound = multisound.extractSound(static_cast<std::uint8_t>(i));
        const SoundTuning& tuning = tunings[static_cast<std::size_t>(i)];
        const auto loopStart = static_cast<std::uint32_t>(readSplitValue(sound.record.data() + kLoopStart));
        // The loop end is exclusive, start plus length: start 100 and length 50 give 150. addSound
        // cuts it when it passes the last sample.
        const auto loopEnd = loopStart + static_cast<std::uint32_t>(readSplitValue(sound.record.data() + kLoopLength));
        const SamplePlacement placement = smpl->addSound(sound.samples16(), loopStart, loopEnd);

        SampleHeaderRecord header;
        header.name = sound.name.substr(0, kRecordNameLength);
        header.start = placement.start;
        header.end = placement.end;
        header.loopStart = placement.loopStart;
        header.loopEnd = placement.loopEnd;
        header.sampleRate = static_cast<std::uint32_t>(tuning.sampleRate);
        header.originalPitch = static_cast<std::uint8_t>(tuning.rootKey);
        header.pitchCorrection = static_cast<std::int8_t>(tuning.fineTuneCents);
        header.sampleLink = 0;
        header.sampleType = 1; // mono sample
        // Read before the push, so it is the index this header is about to get.
        const auto sampleId = static_cast<std::uint16_t>(shdr->records.size());
        shdr->records.push_back(header);

        // Also read before the pushes below. Two global records and five per sound put the first
        // sound's generators at 2 and the second's at 7.
        const auto generatorIndex = static_cast<std::uint16_t>(igen->records.size());
        // The low key goes in the low byte and the top key in the high byte: keys 36 to 47 give 36
        // + 47 * 256 = 12068. SoundFont wants the key range first in its zone and the sample ID
        // last.
        igen->records.push_back(
            {Generator::kKeyRange, static_cast<std::uint16_t>(tuning.lowKey | (tuning.topKey << 8))});
        // Cents per key: 100 is normal tuning, 0 plays the same pitch on every key.
        igen->records.push_back({Generator::kScaleTuning, static_cast<std::uint16_t>(tuning.keyFollow ? 100 : 0)});
        igen->records.push_back({Generator::kInitialAttenuation, tuning.attenuation});
        // 1 loops the sample for as long as the note sounds, 0 plays it once. The switch belongs
        // to the multisound, so its sounds all get the same mode.
        igen->records.push_back({Generator::kSampleModes, static_cast<std::uint16_t>(loop ? 1 : 0)});
        igen->records.push_back({Generator::kSampleID, sampleId});
        ibag->addBag(generatorIndex, 0);
    }

    // The sample data is never empty: the format wants the 46 zero points that follow every
    // sample even when there is none, and FluidSynth refuses a file whose sample chunk is empty
    // ("File contains no samples").
    if (smpl->samples.empty())
        smpl->samples.assign(kZeroPointsAfterSample, 0);

    // The closing records give the last real entry an end, because a reader finds where an entry
    // stops from the start of the next one.
    SampleHeaderRecord terminal;
    terminal.name = "EOS";
    shdr->records.push_back(terminal);
    const auto endIndex = static_cast<std::uint16_t>(igen->records.size());
    igen->records.push_back({Generator::kEndOper, 0});
    imod->records.push_back({});
    // With two sounds, the bags are global 0, sounds 1 and 2, and this one 3, starting at
    // generator 12. Without sounds it is bag 0, so the instrument spans no zones.
    const auto terminalBag = static_cast<std::uint16_t>(ibag->addBag(endIndex, 0));

    inst->records.push_back({name + "-Inst", 0});
    inst->records.push_back({"EOI", terminalBag});

    pmod->records.push_back({});
    // The preset has a single zone whose one generator selects instrument 0; the second bag and
    // generator only close the lists.
    pgen->records.push_back({Generator::kInstrument, 0});
    pbag->addBag(0);
    pgen->records.push_back({0, 0});
    pbag->addBag(1);

    phdr->addPreset(name, 0);
    phdr->addPreset("EOP", 1);

    auto info = std::make_unique<ChunkSFInfo>();
    info->add(std::make_unique<Chunk_ifil>(2, 1));
    info->add(std::make_unique<ChunkString>("INAM", name));
    info->add(std::make_unique<ChunkString>("isng", "EMU8000"));
    info->add(std::make_unique<ChunkString>("IENG", "Zorvaline"));
    info->add(std::make_unique<ChunkString>("ICOP", soundFontCopyright()));
    info->add(std::make_unique<ChunkString>("ISFT", "Tabrel"));
    info->add(std::make_unique<ChunkString>("ICRD", soundFontDate(year, month, day)));
    info->add(std::make_unique<ChunkString>("ICMT", "This soundfont is based on a multisound from the Korg DSS-1"));

    auto sdta = std::make_unique<ChunkSFsdta>();
    // The move leaves smpl null, so sample data must be complete by now; the same holds for the
    // record chunks below.
    sdta->add(std::move(smpl));

    auto pdta = std::make_unique<ChunkSFpdta>();
    pdta->add(std::move(phdr));
    pdta->add(std::move(pbag));
    pdta->add(std::move(pmod));
    pdta->add(std::move(pgen));
    pdta->add(std::move(inst));
    pdta->add(std::move(ibag));
    pdta->add(std::move(imod));
    pdta->add(std::move(igen));
    pdta->add(std::move(shdr));

    auto root = std::make_unique<ChunkSFRoot>();
    root->add(std::move(info));
    root->add(std::move(sdta));
    root->add(std::move(pdta));
    return root;
}

void Multisound::writeSoundFont(std::ostream& out) const
{
    // The day is taken in UTC, so around midnight it can differ from the local date.
    const boost::gregorian::date today = boost::gregorian::day_clock::universal_day();
    buildSoundFont(*this, today.year(), today.month().as_number(), today.day())->write(out);
}
