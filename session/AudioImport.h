// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskOperation.h"
#include "ImportTarget.h"
#include "Multisound.h"
#include "RateChoice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An import of audio into a Disk, once its files are decoded far enough to know their sounds:
// the plan of the words needed at each rate against the words the target System has free, the
// rate chosen, the build of the multisound and the operation that adds it. Both faces call it
// (tabrel-cli import-wav, import-sf2, import-sfz; the app's Import Audio...), with what they
// decoded: a MultisoundImport (audio files) or an InstrumentImport (a SoundFont preset, an SFZ
// file), or anything else with their members soundCount, notes, wordsAtEachRate, sufficientRate
// and build.
class AudioImport {
public:
    template <class Decoded>
    AudioImport(const Disk& disk, const ImportTarget& into, std::shared_ptr<Decoded> decoded)
        : target_(into), plan_{decoded->wordsAtEachRate(), into.wordsFree(disk)}, soundCount_(decoded->soundCount()),
          notes_([decoded] { return decoded->notes(); }), sufficientRate_([decoded] { return decoded->sufficientRate(); }),
          build_([decoded](const std::string& name, int rate, std::uint8_t number, const ProgressCallback& progress) {
              return decoded->build(name, rate, number, progress);
          })
    {
    }

    const ImportTarget& target() const { return target_; }
    const ImportPlan& plan() const { return plan_; }
    std::size_t soundCount() const { return soundCount_; }
    // What the import could not carry over or changed although it goes ahead; the build adds what
    // it finds in the samples themselves (clipping, say).
    std::vector<std::string> notes() const { return notes_(); }
    // The lowest of the DSS-1's rates that keeps the sounds' bandwidth (decodes every sound the
    // first time).
    int sufficientRate();

    // The rate to build at: the one asked when it fits; without one (auto), the lowest that fits
    // and keeps the bandwidth, else the highest that fits. When none fits, throws
    // std::runtime_error: "The multisound NAME does not fit into the System named SYSTEM at any
    // rate:" (or "at 32000 Hz:" for the rate asked) and the plan's lines; without a name yet (the
    // app asks for it once the plan is shown) "The new multisound does not fit into the System
    // SYSTEM at any rate:" and the plan.
    int rate(std::optional<int> asked, const std::optional<std::string>& name);

    // Throws std::runtime_error with the user's text when the System lists that name already.
    void checkName(const std::string& name) const { target_.checkName(name); }
    // The multisound at that rate, numbered as the last of the System's list; the name is checked
    // first. progress as MultisoundImport::build hears it ("Cancelled." when it returns false).
    Multisound build(const std::string& name, int rate, const ProgressCallback& progress = {});

    // Adds the built multisound to the target System (made when new) and the pool.
    DiskOperation add(const Disk& disk, const Multisound& multisound) const;
    // The row of the System the multisound went to, once the add is applied.
    unsigned addedRow(const Disk& disk) const;

private:
    ImportTarget target_;
    ImportPlan plan_;
    std::size_t soundCount_;
    std::function<std::vector<std::string>()> notes_;
    std::function<int()> sufficientRate_;
    std::optional<int> sufficient_;
    std::function<Multisound(const std::string&, int, std::uint8_t, const ProgressCallback&)> build_;
};
