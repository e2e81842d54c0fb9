// SPDX-License-Identifier: GPL-3.0-or-later
#include "LargeDisk.h"

#include "SplitValue.h"

#include <filesystem>

#include <unistd.h>

using namespace MultisoundLayout;

// Builds Disks of synthetic multisounds for measurements, with content that depends only on the
// arguments. The pool of multisounds is filled first, because the Systems appended after it copy
// names and lengths out of that pool. Scratch paths are worked out separately and create no file.
void fillLargeDisk(Disk& disk, int multisounds)
{
    fillDisk(disk, multisounds, 4, 32768); // 128 Ki words, 256 KiB of sample data each
}

void fillDisk(Disk& disk, int kMultisounds, int sounds, int kWordsPerSound)
{
    for (int m = 0; m < kMultisounds; ++m) {
        auto multisound = std::make_unique<Multisound>();
        multisound->params.assign(kHeaderSize + static_cast<std::size_t>(sounds) * kRecordSize, 0);
        // The leading 1 is cut off again, which leaves the zeros as padding: m = 42 gives
        // "1000042", then "MS000042". Names repeat from m = 1000000 on.
        const std::string name = "MS" + std::to_string(1000000 + m).substr(1);
        std::copy(name.begin(), name.end(), multisound->params.begin() + kNameOffset);
        multisound->params[0] = static_cast<std::uint8_t>(m & 0x7F);
        multisound->params[kSoundCountOffset] = static_cast<std::uint8_t>(0x40 | sounds);
        writeSplitValue(multisound->params.data() + kLengthOffset, sounds * kWordsPerSound);
        for (int s = 0; s < sounds; ++s) {
            std::uint8_t* record = multisound->params.data() + kHeaderSize + kRecordSize * static_cast<std::size_t>(s);
            // Four sounds get top keys 40, 60, 80 and 100, each ten above its root key.
            record[kTopKey] = static_cast<std::uint8_t>(40 + 20 * s);
            record[kRootKey] = static_cast<std::uint8_t>(30 + 20 * s);
            writeSplitValue(record + kSoundWordLength, kWordsPerSound);
        }
        ByteVector& pcm = multisound->mutablePcmData();
        pcm.resize(2 * static_cast<std::size_t>(sounds) * static_cast<std::size_t>(kWordsPerSound));
        // Adding m shifts the pattern, so neighbouring multisounds differ; those 128 apart hold
        // equal bytes.
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(m)) & 0x7F);
        disk.multisounds.push_back(std::move(multisound));
    }
    for (int s = 0; s < 16; ++s) {
        System system;
        system.name = "System " + std::to_string(s + 1);
        for (int k = 0; k < 16; ++k) {
            // Each System starts four entries further and wraps: with 64 multisounds, System 16
            // lists 60 to 63, then 0 to 11. The pool must not be empty, as its size is the
            // divisor.
            const auto& multisound = *disk.multisounds[static_cast<std::size_t>((4 * s + k) % kMultisounds)];
            system.multisoundList.push_back({multisound.name(), multisound.lengthInWords()});
        }
        for (std::size_t p = 0; p < system.programs.size(); ++p) {
            system.programs[p].params[60] = static_cast<std::uint8_t>(p % 16);
            system.programs[p].params[61] = static_cast<std::uint8_t>((p + 1) % 16);
        }
        disk.systems.push_back(std::move(system));
    }
}

std::string scratchPath(const std::string& name)
{
    // The process id keeps processes running at the same time off each other's files.
    return (std::filesystem::temp_directory_path() / ("tabrel-bench-" + std::to_string(::getpid()) + "-" + name)).string();
}
