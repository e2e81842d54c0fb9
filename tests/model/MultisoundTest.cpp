// SPDX-License-Identifier: GPL-3.0-or-later
#include "SyntheticSystem.h"

#include <gtest/gtest.h>

// Covers what a Multisound reads from its parameter block, how one sound is cut out, when two
// multisounds count as the same, and sample data that is fetched late. In the multisounds built
// here the block has 17 common bytes followed by a 36-byte record for each sound, and a word takes
// two bytes of sample data. Copies can share one pending source, which is read when one of them
// first needs the samples.
TEST(Multisound, BlankMultisoundIsNamedInit)
{
    const Multisound m;
    EXPECT_EQ(m.params.size(), 18u);
    EXPECT_EQ(m.name(), "Init    ");
    EXPECT_EQ(m.lengthInWords(), 0);
    EXPECT_EQ(m.soundCount(), 0);
    EXPECT_TRUE(m.pcmData().empty());
}

TEST(Multisound, SoundStartsAddUpEarlierLengths)
{
    const Multisound m = makeLoopedMultisound("PIANO", {100, 250, 7});
    EXPECT_EQ(m.soundStart(0), 0);
    // An index below 0 gives 0. For the others the earlier lengths add up: 100 for the second
    // sound and 100 + 250 = 350 for the third.
    EXPECT_EQ(m.soundStart(-1), 0);
    EXPECT_EQ(m.soundStart(1), 100);
    EXPECT_EQ(m.soundStart(2), 350);
    EXPECT_EQ(m.lengthInWords(), 357);
    EXPECT_EQ(m.soundCount(), 3);
}

TEST(Multisound, SoundCountIgnoresTheLoopSwitch)
{
    Multisound m = makeLoopedMultisound("PIANO", {10, 10});
    // The loop switch is bit 0x40 of the byte that also holds the count. Unmasked, 0x42 would read
    // as 66 sounds.
    m.params[15] = 0x40 | 2;
    EXPECT_EQ(m.soundCount(), 2);
    EXPECT_TRUE(m.loopSwitch());
}

TEST(Multisound, SoundNamesFollowTheRootKey)
{
    struct Case {
        int rootKey;
        const char* name;
        const char* expected;
    };
    // Key 60 is C4, so the octave is key / 12 - 1: 69 is 5 octaves and 9 semitones, which makes
    // A4, and 13 is 1 and 1, which makes C#0.
    const Case cases[] = {
        {60, "STRINGS1", "[STRINGS1]_C4"}, {69, "STRINGS1", "[STRINGS1]_A4"}, {127, "STRINGS1", "[STRINGS1]_G9"},
        {5, "BASS", "[BASS    ]_F-1"},     {0, "X", "[X       ]_C-1"},       {13, "PNO? 1", "[PNO? 1  ]_C#0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeLoopedMultisound(c.name, {4}, c.rootKey).extractSound(0).name, c.expected) << c.rootKey;
}

TEST(Multisound, ExtractSoundCutsItsWordsAndRebasesTheLoop)
{
    const Multisound m = makeLoopedMultisound("PIANO", {100, 250});
    const ByteVector recordBefore(m.params.begin() + 17 + 36, m.params.end());

    const Sound s = m.extractSound(1);
    ASSERT_EQ(s.pcmData.size(), 500u);
    // The second sound starts at word 100, which is byte 200, and its 250 words take 500 bytes.
    EXPECT_TRUE(std::equal(s.pcmData.begin(), s.pcmData.end(), m.pcmData().begin() + 200));
    EXPECT_EQ(readSplitValue(s.record.data() + 23), 0) << "loop start equal to the sound's start becomes 0";
    EXPECT_EQ(readSplitValue(s.record.data() + 29), 250);
    EXPECT_EQ(ByteVector(m.params.begin() + 17 + 36, m.params.end()), recordBefore) << "the multisound is untouched";
}

TEST(Multisound, ExtractSoundOfDamagedDataKeepsOnlyTheWordsPresent)
{
    Multisound m = makeLoopedMultisound("PIANO", {100, 250});
    m.mutablePcmData().resize(2 * 180); // sample data cut off inside the second sound

    const Sound second = m.extractSound(1);
    // 180 words are present and the sound starts at word 100, so 80 of its 250 are left.
    EXPECT_EQ(second.pcmData.size(), 2u * 80);
    EXPECT_EQ(readSplitValue(second.record.data() + 5), 80) << "the record's length matches the words kept";

    m.mutablePcmData().resize(2 * 50); // the second sound starts beyond the data
    const Sound empty = m.extractSound(1);
    EXPECT_TRUE(empty.pcmData.empty());
    EXPECT_EQ(readSplitValue(empty.record.data() + 5), 0);

    const Sound missingRecord = m.extractSound(5); // no such record in the block
    EXPECT_TRUE(missingRecord.pcmData.empty());
    // Even without a record to copy, the result has all 36 bytes, so reads at fixed offsets stay
    // within it.
    EXPECT_EQ(missingRecord.record.size(), 36u);
}

TEST(Multisound, SameContentIgnoresOnlyTheMultisoundNumber)
{
    const Multisound a = makeLoopedMultisound("PIANO", {10, 20});
    struct Case {
        const char* what;
        void (*change)(Multisound&);
        bool same;
    };
    // The number may differ because one multisound can stand at different positions in different
    // Systems. The two size cases append a byte, which a comparison of the common length alone
    // would overlook.
    const Case cases[] = {
        {"number", [](Multisound& m) { m.params[0] = 7; }, true},
        {"name byte", [](Multisound& m) { m.params[1] ^= 1; }, false},
        {"last params byte", [](Multisound& m) { m.params.back() ^= 1; }, false},
        {"one sample byte", [](Multisound& m) { m.mutablePcmData()[33] ^= 1; }, false},
        {"params size", [](Multisound& m) { m.params.push_back(0); }, false},
        {"pcm size", [](Multisound& m) { m.mutablePcmData().push_back(0); }, false},
    };
    for (const auto& c : cases) {
        Multisound b = a;
        c.change(b);
        EXPECT_EQ(a.sameContent(b), c.same) << c.what;
    }
}

namespace {

// Sample data that counts its reads and fails the first `failures` of them; it may say it holds
// another size than it reads.
class CountingSource final : public SampleSource {
public:
    // A size of 0 stands for the real size of the bytes. The fallback has to ask the member
    // bytes_, which is declared before size_ and so is filled first; the parameter has been moved
    // from by then.
    CountingSource(ByteVector bytes, int failures, std::size_t size = 0)
        : bytes_(std::move(bytes)), failures_(failures), size_(size != 0 ? size : bytes_.size())
    {
    }
    std::size_t size() const override { return size_; }
    ByteVector read() const override
    {
        if (++reads <= failures_)
            throw std::runtime_error("The file changed since it was read. Open it again.");
        return bytes_;
    }
    // Counts failed reads too; mutable because read() is const.
    mutable int reads = 0;

private:
    ByteVector bytes_;
    int failures_;
    std::size_t size_;
};

} // namespace

TEST(Multisound, PendingSampleDataIsReadOnceForAllCopiesOnlyWhenNeededAndAFailedReadKeepsItPending)
{
    const Multisound whole = makeLoopedMultisound("PIANO", {10, 20});
    auto source = std::make_shared<CountingSource>(whole.pcmData(), 1);
    Multisound pending = whole;
    pending.setPendingSamples(std::make_shared<PendingSamples>(source));
    const Multisound copy = pending;

    // Sizes, records, and copies compared with each other need no sample data.
    EXPECT_EQ(pending.pcmSize(), whole.pcmSize());
    // The word count passed in comes from the announced size, so the record can be made without a
    // read.
    EXPECT_EQ(pending.soundRecord(1, pending.pcmSize() / 2), whole.extractSound(1).record);
    EXPECT_TRUE(pending.sameContent(copy));
    EXPECT_EQ(source->reads, 0);

    EXPECT_THROW((void)copy.extractSound(0), std::runtime_error);
    // The failure reaches the caller and leaves both copies pending, so the next access tries
    // again.
    EXPECT_TRUE(pending.samplesPending() && copy.samplesPending());
    EXPECT_EQ(copy.extractSound(1).pcmData, whole.extractSound(1).pcmData);
    EXPECT_TRUE(pending.pcmData() == whole.pcmData());
    EXPECT_TRUE(pending.sameContent(whole));
    EXPECT_FALSE(pending.samplesPending());
    // One failed and one successful read: the second served both copies and all later calls.
    EXPECT_EQ(source->reads, 2);

    // A change is the changed copy's own.
    pending.mutablePcmData()[3] ^= 1;
    EXPECT_FALSE(pending.sameContent(copy));
    EXPECT_TRUE(copy.pcmData() == whole.pcmData());

    // Data that is not as long as the structure said is never taken.
    Multisound shorter = whole;
    // The source announces 6 bytes and delivers 4. pcmSize goes by the announcement, while access
    // to the data throws.
    shorter.setPendingSamples(std::make_shared<PendingSamples>(std::make_shared<CountingSource>(ByteVector(4, 0), 0, 6)));
    EXPECT_EQ(shorter.pcmSize(), 6u);
    EXPECT_THROW((void)shorter.pcmData(), std::runtime_error);
    EXPECT_TRUE(shorter.samplesPending());
}
