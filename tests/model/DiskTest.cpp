// SPDX-License-Identifier: GPL-3.0-or-later
#include "Disk.h"
#include "SyntheticSystem.h"

#include <gtest/gtest.h>

namespace {

// Exercises how a Disk keeps one pool of multisounds that its Systems share by name. Adding an
// image merges its multisounds into the pool, removing a System drops those that no remaining
// System lists, and taking an image out copies them and numbers them by list position. The tests
// watch the pool through poolNames, which returns the names in pool order, padded to eight
// characters, so the expected strings carry trailing spaces. Several tests clear the modified flag
// by hand after the setup, because adding a System sets it, and then check whether the call under
// test sets it again.
std::vector<std::string> poolNames(const Disk& disk)
{
    std::vector<std::string> names;
    for (const auto& m : disk.multisounds)
        names.push_back(m->name());
    return names;
}

} // namespace

TEST(Disk, NewDiskIsEmptyAndUnmodified)
{
    const Disk disk("New Disk");
    EXPECT_EQ(disk.name, "New Disk");
    EXPECT_TRUE(disk.systems.empty());
    EXPECT_TRUE(disk.multisounds.empty());
    EXPECT_FALSE(disk.modified);
    // Position 0 is already out of range on an empty Disk; the answer is an empty string, not an
    // exception.
    EXPECT_EQ(disk.systemName(0), "");
}

TEST(Disk, SharedMultisoundStaysUntilItsLastSystemGoes)
{
    const Multisound piano = makeLoopedMultisound("PIANO", {10, 20});
    Disk disk;
    disk.addSystem(makeImage("One", {piano, makeLoopedMultisound("BASS", {5})}));
    // The second image brings a PIANO with equal content, so the pool gains nothing and keeps its
    // two entries in the order in which they first arrived.
    disk.addSystem(makeImage("Two", {piano}));
    EXPECT_EQ(poolNames(disk), (std::vector<std::string>{"PIANO   ", "BASS    "}));
    EXPECT_TRUE(disk.modified);

    disk.removeSystem("One");
    EXPECT_EQ(poolNames(disk), (std::vector<std::string>{"PIANO   "})) << "BASS was only One's";
    EXPECT_EQ(disk.systemNames(), (std::vector<std::string>{"Two"}));

    disk.removeSystem("Two");
    EXPECT_TRUE(disk.multisounds.empty());
    EXPECT_TRUE(disk.systems.empty());
}

TEST(Disk, NameConflictLeavesTheDiskUnchanged)
{
    Disk disk;
    disk.addSystem(makeImage("One", {makeLoopedMultisound("PIANO", {10, 20})}));
    disk.modified = false;

    Multisound changed = makeLoopedMultisound("PIANO", {10, 20});
    // One flipped bit is enough to make this another multisound under the same name. Byte 17 lies
    // well inside the 60 bytes that 10 + 20 words take.
    changed.mutablePcmData()[17] ^= 1;
    try {
        // BASS comes before the conflicting PIANO and would be acceptable by itself. A merge that
        // stopped halfway would leave BASS in the pool, which the checks after the exception would
        // show.
        disk.addSystem(makeImage("Two", {makeLoopedMultisound("BASS", {5}), changed}));
        FAIL() << "a different PIANO was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Name conflict when adding System to Disk. A different multisound named PIANO    is "
                               "already in the Disk.");
    }
    EXPECT_EQ(disk.systemNames(), (std::vector<std::string>{"One"}));
    EXPECT_EQ(poolNames(disk), (std::vector<std::string>{"PIANO   "}));
    EXPECT_FALSE(disk.modified);

    // Two different multisounds of one name inside the image: the pool could keep only one.
    Multisound bass = makeLoopedMultisound("BASS", {5});
    Multisound otherBass = bass;
    // Nothing on the Disk is called BASS at this point, so the conflict can be found only by
    // comparing the image's multisounds with each other.
    otherBass.mutablePcmData()[0] ^= 1;
    try {
        disk.addSystem(makeImage("Three", {bass, otherBass}));
        FAIL() << "the second BASS would have been dropped";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Name conflict when adding System to Disk. The System holds two different multisounds named "
                               "BASS    .");
    }
    EXPECT_EQ(disk.systemNames(), (std::vector<std::string>{"One"}));
    EXPECT_EQ(poolNames(disk), (std::vector<std::string>{"PIANO   "}));
    EXPECT_FALSE(disk.modified);

    disk.addSystem(makeImage("Four", {bass, bass})); // the same one twice is one multisound
    EXPECT_EQ(poolNames(disk), (std::vector<std::string>{"PIANO   ", "BASS    "}));
}

TEST(Disk, SameMultisoundAtTwoPositionsIsNumberedPerSystem)
{
    const Multisound shared = makeLoopedMultisound("SHARED", {10});
    Disk disk;
    disk.addSystem(makeImage("First", {shared}));
    disk.addSystem(makeImage("Second", {makeLoopedMultisound("A", {1}), makeLoopedMultisound("B", {2}), makeLoopedMultisound("C", {3}), shared}));
    // The two lists have 1 + 4 = 5 entries, but SHARED is stored once.
    ASSERT_EQ(disk.multisounds.size(), 4u);

    const SystemImage first = disk.systemImage("First");
    const SystemImage second = disk.systemImage("Second");
    ASSERT_EQ(first.multisounds.size(), 1u);
    ASSERT_EQ(second.multisounds.size(), 4u);
    // params[0] is the multisound number. The pool has a single SHARED, so the number has to be
    // written when an image is made: 0 for First and 3 for Second.
    EXPECT_EQ(first.multisounds[0]->params[0], 0);
    EXPECT_EQ(second.multisounds[3]->params[0], 3);
    EXPECT_EQ(second.multisounds[3]->name(), "SHARED  ");
    for (std::size_t k = 0; k < second.multisounds.size(); ++k)
        EXPECT_EQ(second.multisounds[k]->params[0], k);
}

TEST(Disk, SystemImageIsACopyAndSkipsMissingMultisounds)
{
    Disk disk;
    disk.addSystem(makeImage("One", {makeLoopedMultisound("A", {4}), makeLoopedMultisound("B", {4}), makeLoopedMultisound("C", {4})}));
    // Takes B out of the pool without going through the Disk, which leaves an entry in One's list
    // that no multisound answers to.
    std::erase_if(disk.multisounds, [](const auto& m) { return m->name() == "B       "; });

    SystemImage image = disk.systemImage("One");
    // B's entry is passed over without an error. From here on an index into the image's
    // multisounds need not equal the multisound number: C is at index 1 but has number 2.
    ASSERT_EQ(image.multisounds.size(), 2u);
    EXPECT_EQ(image.multisounds[0]->params[0], 0);
    EXPECT_EQ(image.multisounds[1]->params[0], 2) << "C keeps its own list position";

    // The image must own its data: this change to its A may not reach the pool's A, which is still
    // at index 0.
    image.multisounds[0]->mutablePcmData()[0] ^= 1;
    EXPECT_FALSE(image.multisounds[0]->sameContent(*disk.multisounds[0]));

    try {
        (void)disk.systemImage("Absent");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The System named Absent does not exist on the Disk named New Disk.");
    }
}

TEST(Disk, RemoveTakesTheFirstOfTwoSystemsWithOneName)
{
    Disk disk;
    disk.addSystem(makeImage("Twin", {makeLoopedMultisound("A", {4}), makeLoopedMultisound("B", {4})}));
    disk.addSystem(makeImage("Twin", {makeLoopedMultisound("B", {4})}));
    // Both Twins list B and only the first lists A. Which one went shows in the length of the
    // remaining list, 1 and not 2, and in A leaving the pool.
    disk.removeSystem("Twin");
    ASSERT_EQ(disk.systems.size(), 1u);
    EXPECT_EQ(disk.systems[0].multisoundList.size(), 1u);
    EXPECT_EQ(poolNames(disk), (std::vector<std::string>{"B       "}));

    disk.modified = false;
    // An unknown name is ignored here and does not count as a change, whereas systemImage throws
    // for one.
    disk.removeSystem("Nobody");
    EXPECT_FALSE(disk.modified);
}

TEST(Disk, EditsSetModifiedOnlyWhenSomethingChanges)
{
    struct Case {
        const char* what;
        void (*edit)(Disk&);
        bool modifies;
    };
    const Case cases[] = {
        {"same Disk name", [](Disk& d) { d.setName("New Disk"); }, false},
        {"new Disk name", [](Disk& d) { d.setName("Mine"); }, true},
        {"rename to the same name", [](Disk& d) { d.renameSystem(0, "One"); }, false},
        {"rename to empty", [](Disk& d) { d.renameSystem(0, ""); }, true},
        {"rename out of range", [](Disk& d) { d.renameSystem(2, "X"); }, false},
        {"swap with itself", [](Disk& d) { d.swapSystems(0, 0); }, false},
        {"swap out of range", [](Disk& d) { d.swapSystems(0, 2); }, false},
        {"swap neighbours", [](Disk& d) { d.swapSystems(1, 0); }, true},
    };
    for (const auto& c : cases) {
        // A new Disk for each case keeps one edit from influencing the next. It has Systems at
        // positions 0 and 1, so 2 is the first position out of range, and it carries the default
        // name New Disk, which makes the first case an edit without effect.
        Disk disk;
        disk.addSystem(makeImage("One", {}));
        disk.addSystem(makeImage("Two", {}));
        disk.modified = false;
        c.edit(disk);
        EXPECT_EQ(disk.modified, c.modifies) << c.what;
    }

    Disk single;
    single.addSystem(makeImage("Only", {}));
    single.modified = false;
    single.swapSystems(0, 1);
    EXPECT_FALSE(single.modified) << "a one-System Disk has nothing to swap";
}

TEST(Disk, SwapExchangesTheSystems)
{
    Disk disk;
    disk.addSystem(makeImage("One", {}));
    disk.addSystem(makeImage("Two", {}));
    disk.swapSystems(0, 1);
    EXPECT_EQ(disk.systemNames(), (std::vector<std::string>{"Two", "One"}));
    EXPECT_EQ(disk.systemName(2), "");
}

TEST(Disk, ByPositionActsOnThatSystemWhenTwoShareAName)
{
    Disk disk;
    disk.addSystem(makeImage("Twin", {makeLoopedMultisound("A", {4})}));
    disk.addSystem(makeImage("Other", {makeLoopedMultisound("B", {4})}));
    // This System has the name of the one at position 0 but other contents, so the results below
    // tell which of the two was used.
    disk.addSystem(makeImage("Twin", {makeLoopedMultisound("C", {4}), makeLoopedMultisound("B", {4})}));

    const SystemImage second = disk.systemImageAt(2);
    ASSERT_EQ(second.multisounds.size(), 2u);
    EXPECT_EQ(second.multisounds[0]->name(), "C       ");
    // B is numbered 1, its place in this System's list, although Other lists it at 0.
    EXPECT_EQ(second.multisounds[1]->params[0], 1);
    EXPECT_EQ(disk.systemImage("Twin").multisounds[0]->name(), "A       ") << "by name: the first of that name";
    // Positions 0 to 2 are taken, so 3 is the first invalid one.
    EXPECT_THROW((void)disk.systemImageAt(3), std::runtime_error);

    disk.modified = false;
    disk.removeSystemAt(2);
    EXPECT_EQ(disk.systemNames(), (std::vector<std::string>{"Twin", "Other"}));
    EXPECT_EQ(poolNames(disk), (std::vector<std::string>{"A       ", "B       "})) << "B is still Other's";
    EXPECT_TRUE(disk.modified);

    disk.modified = false;
    // Two Systems are left, so the call that worked a moment ago is now out of range and must
    // change nothing.
    disk.removeSystemAt(2);
    EXPECT_FALSE(disk.modified);
}

TEST(Disk, NextNewSystemNameTakesTheFirstFreeNumber)
{
    Disk disk;
    EXPECT_EQ(disk.nextNewSystemName(), "New System 1");
    disk.addSystem(makeImage("New System 1", {}));
    // Adding 3 before 2 leaves a gap that tells the rules apart: the number of Systems plus one
    // would give 3, the highest number plus one would give 4, and the first free number is 2.
    disk.addSystem(makeImage("New System 3", {}));
    EXPECT_EQ(disk.nextNewSystemName(), "New System 2");
    disk.addSystem(makeImage("New System 2", {}));
    EXPECT_EQ(disk.nextNewSystemName(), "New System 4");

    Disk full;
    // The numbers end at 999: with 1 to 999 all in use the method returns the last one again
    // instead of going on to 1000. The Systems go straight into the vector because only their
    // names matter here.
    for (int i = 1; i <= 999; ++i)
        full.systems.emplace_back().name = "New System " + std::to_string(i);
    EXPECT_EQ(full.nextNewSystemName(), "New System 999");
}
