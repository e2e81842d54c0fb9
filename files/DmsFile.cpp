// SPDX-License-Identifier: GPL-3.0-or-later
#include "DmsFile.h"

#include "InputFile.h"
#include "SplitValue.h"

#include <algorithm>
#include <stdexcept>

using namespace MultisoundLayout;

namespace {

// Layout of a ".DMS" file.
constexpr std::size_t kDmsLength = 8;       // 3-byte total length in words
constexpr std::size_t kDmsSoundCount = 11;  // becomes params byte 15
constexpr std::size_t kDmsByte16 = 12;      // becomes params byte 16
constexpr std::size_t kDmsHeaderSize = 13;
constexpr std::size_t kDmsSoundSize = 21;   // 5 bytes, five 3-byte numbers, 1 byte
constexpr std::size_t kDmsSamples = 349;    // after room for 16 sounds
constexpr std::size_t kDmsMaxSounds = 16;

int read24(const ByteVector& file, std::size_t offset)
{
    return file[offset] | file[offset + 1] << 8 | file[offset + 2] << 16;
}

// A copy made from a file cut short keeps every whole sound record and every whole sample
// word that is there. So that the block still agrees with its data, the total length becomes
// the words kept, each sound's length is cut to the words left for it, and so is its loop: a
// loop that lay wholly outside the words kept goes, and the sound is left as a sound without a
// loop is written (its last word, once). Only the sound at the cut keeps some words and loses
// others: what became of its loop is returned, to follow what was kept of the words.
std::string fitSoundsToSamples(Multisound& multisound, int wordsKept)
{
    std::string loopNote;
    int start = 0;
    for (int k = 0; k < multisound.soundCount(); ++k) {
        std::uint8_t* record = multisound.params.data() + kHeaderSize + kRecordSize * static_cast<std::size_t>(k);
        const int available = std::max(0, wordsKept - start);
        const int stated = readSplitValue(record + kSoundWordLength);
        const int kept = std::min(stated, available);
        writeSplitValue(record + kSoundWordLength, kept);
        // The further length (the sound's length in words) is cut with it.
        std::uint8_t* further = record + kSoundPlayStartAddress + 6;
        writeSplitValue(further, std::min(readSplitValue(further), kept));

        // Loop start counts from the multisound's first word.
        const int loopStart = readSplitValue(record + kLoopStart);
        const int loopLength = readSplitValue(record + kLoopLength);
        const int end = start + kept;
        const std::string sound = "the loop of sound " + std::to_string(k + 1);
        if (kept < stated && loopStart + loopLength > end) {
            if (kept == 0) {
                writeSplitValue(record + kLoopStart, start); // nothing left to loop
                writeSplitValue(record + kLoopLength, 0);
            } else if (loopStart >= start && loopStart < end) {
                writeSplitValue(record + kLoopLength, end - loopStart);
                loopNote = ", " + sound + " cut to end with the words kept";
            } else {
                writeSplitValue(record + kLoopStart, end - 1);
                writeSplitValue(record + kLoopLength, 1);
                loopNote = ", " + sound + " dropped (it lay outside the words kept)";
            }
        }
        start += kept;
    }
    return loopNote;
}

std::string count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::unique_ptr<Multisound> multisoundFromDms(const ByteVector& file, std::uint8_t number, const std::string& name, DmsNotes* notes)
{
    const auto note = [&](std::string problem, std::string kept) {
        if (notes)
            notes->emplace_back(std::move(problem), std::move(kept));
    };
    auto multisound = std::make_unique<Multisound>();
    ByteVector& params = multisound->params;
    params.assign(kHeaderSize, 0);
    params[0] = number;
    for (std::size_t i = 0; i < kNameLength; ++i)
        params[kNameOffset + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';

    // Without its whole header a file says nothing reliable: it counts as empty.
    if (file.size() < kDmsHeaderSize) {
        if (file.empty())
            note("the multisound file is empty", "a multisound without sounds or samples");
        else
            note("the multisound file ends after " + count(file.size(), "byte", "bytes") + ", within its 13-byte header",
                 "a multisound without sounds or samples");
        return multisound;
    }

    const std::size_t declaredSounds = file[kDmsSoundCount] & 0x3F;
    const std::size_t soundsInFile = (file.size() - kDmsHeaderSize) / kDmsSoundSize;
    // The sound area has room for 16 records; a larger count would read sample words as sounds.
    const std::size_t sounds = std::min({declaredSounds, kDmsMaxSounds, soundsInFile});
    const std::size_t wordsInFile = file.size() > kDmsSamples ? (file.size() - kDmsSamples) / 2 : 0;
    const int declared = read24(file, kDmsLength);
    // The block holds 19 bits of length; the words kept never exceed what it can state.
    const int words = std::min({declared, static_cast<int>(wordsInFile), kMaxSplitValue});

    writeSplitValue(params.data() + kLengthOffset, words);
    params[kSoundCountOffset] = static_cast<std::uint8_t>((file[kDmsSoundCount] & 0xC0) | sounds);
    params[16] = file[kDmsByte16];

    params.resize(kHeaderSize + kRecordSize * sounds);
    for (std::size_t k = 0; k < sounds; ++k) {
        std::size_t from = kDmsHeaderSize + kDmsSoundSize * k;
        std::uint8_t* to = params.data() + kHeaderSize + kRecordSize * k;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(from), 5, to);
        from += 5;
        to += 5;
        for (int field = 0; field < 5; ++field, from += 3, to += 6)
            writeSplitValue(to, read24(file, from));
        *to = file[from];
    }

    // A file word holds its 12-bit sample in bits 4-15; the transfer form keeps bits 2-15,
    // bits 2-8 in the first byte and bits 9-15 in the second.
    ByteVector& pcm = multisound->mutablePcmData();
    pcm.resize(2 * static_cast<std::size_t>(words));
    for (std::size_t w = 0; w < static_cast<std::size_t>(words); ++w) {
        const std::uint8_t lo = file[kDmsSamples + 2 * w];
        const std::uint8_t hi = file[kDmsSamples + 2 * w + 1];
        pcm[2 * w] = static_cast<std::uint8_t>(((hi & 1) << 6) | (lo >> 2));
        pcm[2 * w + 1] = static_cast<std::uint8_t>(hi >> 1);
    }

    std::string loopNote;
    if (sounds != declaredSounds || words != declared)
        loopNote = fitSoundsToSamples(*multisound, words);

    if (declaredSounds > kDmsMaxSounds)
        note("the multisound file states " + std::to_string(declaredSounds) + " sounds, more than the 16 it has room for",
             "the first " + count(std::min(kDmsMaxSounds, soundsInFile), "sound", "sounds"));
    if (sounds < std::min(declaredSounds, kDmsMaxSounds))
        note("the multisound file ends after " + count(file.size(), "byte", "bytes") + ", within its sound records",
             count(sounds, "sound", "sounds") + " of " + std::to_string(std::min(declaredSounds, kDmsMaxSounds)) + ", and no samples");
    else if (words < declared && declared <= kMaxSplitValue)
        note("the multisound file ends after " + count(file.size(), "byte", "bytes") + ", within its sample data",
             count(static_cast<std::size_t>(words), "word", "words") + " of " + std::to_string(declared)
                 + ", the sounds cut to fit them" + loopNote);
    else if (declared > kMaxSplitValue)
        note("the multisound file states " + std::to_string(declared) + " words, more than the "
                 + std::to_string(kMaxSplitValue) + " a multisound can hold",
             "the first " + count(static_cast<std::size_t>(words), "word", "words") + loopNote);
    return multisound;
}

DmsLoad loadDmsReporting(const std::string& path, std::uint8_t number, const std::string& name)
{
    DmsLoad load;
    ByteVector file;
    try {
        file = readWholeFile(path);
        load.read = true;
    } catch (const FileReadError& e) {
        // A missing or unreadable multisound file leaves the multisound empty; the import goes on.
        const char* problem = e.kind == FileReadError::Kind::missing      ? "the multisound file is missing"
                              : e.kind == FileReadError::Kind::notRegular ? "the multisound file is not a regular file"
                                                                          : "the multisound file cannot be read";
        load.problems.push_back({path, e.kind == FileReadError::Kind::unreadable ? std::string(problem) + " (" + e.reason + ")" : problem,
                                 "a multisound without sounds or samples"});
        load.multisound = multisoundFromDms({}, number, name);
        return load;
    }
    DmsNotes notes;
    load.multisound = multisoundFromDms(file, number, name, &notes);
    for (auto& [problem, kept] : notes)
        load.problems.push_back({path, std::move(problem), std::move(kept)});
    return load;
}

std::unique_ptr<Multisound> loadDms(const std::string& path, std::uint8_t number, const std::string& name)
{
    return loadDmsReporting(path, number, name).multisound;
}
