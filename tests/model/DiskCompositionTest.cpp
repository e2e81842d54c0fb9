// SPDX-License-Identifier: GPL-3.0-or-later
// Composing Systems on a Disk: adding a new multisound, copying and removing multisounds, copying
// programs and choosing the multisounds a program plays, within the DSS-1's limits.
#include "DiskComposition.h"
#include "DiskEdit.h"
#include "SyntheticSystem.h"
#include "SystemLimits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Keeps the pool's order, so comparing two results also catches a reordering. The names come
// padded with blanks to eight characters, such as "BASS    ".
std::vector<std::string> poolNames(const Disk& disk)
{
    std::vector<std::string> names;
    for (const auto& m : disk.multisounds)
        names.push_back(m->name());
    return names;
}

// Bytes 60 and 61 of a program hold the multisounds of oscillator 1 and oscillator 2 as positions
// in the list of its own System, counted from 0. The same number can therefore mean different
// multisounds in two Systems.
std::pair<int, int> playing(const Disk& disk, unsigned system, unsigned program)
{
    const ByteVector& params = disk.systems[system].programs[program].params;
    return {params[60], params[61]};
}

// Writes the two bytes directly, without a range check and without marking the Disk as modified.
// Tests can thus set numbers that point at nothing, such as 7 in a list of three.
void plays(Disk& disk, unsigned system, unsigned program, int osc1, int osc2)
{
    disk.systems[system].programs[program].params[60] = static_cast<std::uint8_t>(osc1);
    disk.systems[system].programs[program].params[61] = static_cast<std::uint8_t>(osc2);
}

// Two Systems: A lists PIANO, BASS, PAD; B lists STRINGS. Every program of A plays PAD (2) unless
// a test says otherwise; the Disk is unmodified.
void fillDisk(Disk& disk)
{
    // A uses 150 + 30 + 20 = 200 words and B uses 40, and the pool holds four multisounds. The
    // word and pool counts expected in the tests start from these figures.
    disk.addSystem(makeImage("A", {makeLoopedMultisound("PIANO", {100, 50}), makeLoopedMultisound("BASS", {30}),
                                   makeLoopedMultisound("PAD", {20})}));
    disk.addSystem(makeImage("B", {makeLoopedMultisound("STRINGS", {40})}));
    // With every program on PAD, PIANO and BASS can be removed from A without being refused.
    for (unsigned p = 0; p < 32; ++p)
        plays(disk, 0, p, 2, 2);
    disk.modified = false;
}

// Runs an operation that must fail; returns its message and checks that the Disk did not change.
std::string refusal(Disk& disk, const std::function<void(Disk&)>& operation)
{
    // The Disk must arrive with modified false, or the check below fails even though the operation
    // changed nothing. Tests that edit successfully first therefore reset the flag before they
    // call this.
    std::vector<System> systemsBefore = disk.systems;
    const std::vector<std::string> poolBefore = poolNames(disk);
    std::string message;
    try {
        operation(disk);
        // Reached only if the operation returned normally. An exception that is not a
        // std::runtime_error is not caught here and fails the test by itself.
        ADD_FAILURE() << "the operation was not refused";
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_FALSE(disk.modified) << message;
    EXPECT_EQ(poolNames(disk), poolBefore) << message;
    EXPECT_EQ(disk.systems.size(), systemsBefore.size()) << message;
    // The smaller size bounds the loop because a failed EXPECT_EQ does not stop the function: if a
    // System was added or lost, the sizes above report it and the indexing stays within both
    // vectors.
    for (std::size_t s = 0; s < std::min(disk.systems.size(), systemsBefore.size()); ++s) {
        EXPECT_EQ(disk.systems[s].multisoundList, systemsBefore[s].multisoundList) << message;
        for (std::size_t p = 0; p < 32; ++p)
            EXPECT_EQ(disk.systems[s].programs[p].params, systemsBefore[s].programs[p].params) << message;
    }
    return message;
}

std::vector<std::string> listOf(const Disk& disk, unsigned system)
{
    return disk.systems[system].multisoundNames();
}

} // namespace

TEST(AddNewMultisound, JoinsTheListAndThePoolNumberedByPosition)
{
    Disk disk;
    fillDisk(disk);
    const Multisound lead = makeLoopedMultisound("LEAD", {10});
    // The return value is the row of the System that took the multisound, here B at row 1.
    EXPECT_EQ(addNewMultisound(disk, 1u, "", lead), 1u);
    EXPECT_EQ(listOf(disk, 1), (std::vector<std::string>{"STRINGS ", "LEAD    "}));
    EXPECT_EQ(disk.systems[1].multisoundList.back().length, 10);
    ASSERT_NE(disk.findMultisound("LEAD    "), nullptr);
    // Byte 0 of the parameters holds the multisound's number. LEAD is second in B's list after
    // STRINGS, so it is numbered 1.
    EXPECT_EQ(disk.findMultisound("LEAD    ")->params[0], 1);
    EXPECT_TRUE(disk.modified);
    EXPECT_EQ(disk.systemImage("B").multisounds[1]->params, disk.findMultisound("LEAD    ")->params);

    // A new System when none is named; the same content again is no conflict.
    EXPECT_EQ(addNewMultisound(disk, std::nullopt, "Fresh", lead), 2u);
    // The name argument is used here because no row was given; the calls that name a row pass an
    // empty string.
    EXPECT_EQ(disk.systems[2].name, "Fresh");
    EXPECT_EQ(listOf(disk, 2), (std::vector<std::string>{"LEAD    "}));
    // Four from the start plus LEAD makes five; adding the same LEAD to a second System does not
    // store it twice.
    EXPECT_EQ(poolNames(disk).size(), 5u) << "the pool keeps one LEAD";
}

TEST(AddNewMultisound, Refusals)
{
    Disk disk;
    fillDisk(disk);
    Multisound otherPiano = makeLoopedMultisound("PIANO", {100, 50});
    // Flips one bit of the sample data, so the name and the lengths still match PIANO and the
    // content alone differs. That is enough to count as another multisound.
    otherPiano.mutablePcmData()[3] ^= 4;
    EXPECT_EQ(refusal(disk, [&](Disk& d) { addNewMultisound(d, 1u, "", otherPiano); }),
              "Name conflict when adding System to Disk. A different multisound named PIANO    is already in the Disk.");
    // A new System is asked for here, so the size check in refusal also shows that no empty System
    // named New is left behind.
    EXPECT_EQ(refusal(disk, [&](Disk& d) { addNewMultisound(d, std::nullopt, "New", otherPiano); }),
              "Name conflict when adding System to Disk. A different multisound named PIANO    is already in the Disk.");
    // This BASS is made exactly like the one in A, and it is still refused: within one System a
    // name may occur once, whatever its content.
    EXPECT_EQ(refusal(disk, [](Disk& d) { addNewMultisound(d, 0u, "", makeLoopedMultisound("BASS", {30})); }),
              "The System named A already holds a multisound named BASS    .");
    // A already uses 200 words, and 262144 - 199 = 261945 more make 262145, the smallest total
    // that is refused.
    EXPECT_EQ(refusal(disk, [](Disk& d) { addNewMultisound(d, 0u, "", makeLoopedMultisound("HUGE", {0x40000 - 199})); }),
              "The System named A would need 262145 words of sample memory; the DSS-1 holds 262144 (1 too many).");
    // Rows count from 0 in the code and from 1 in the messages, so index 7 is reported as row 8.
    EXPECT_EQ(refusal(disk, [](Disk& d) { addNewMultisound(d, 7u, "", makeLoopedMultisound("X", {1})); }),
              "There is no System at row 8 of the Disk named New Disk.");
    EXPECT_EQ(refusal(disk, [](Disk& d) {
                  // Seventeen sounds of one word each stay far below the memory limit, so the
                  // number of sounds is the only limit exceeded.
                  addNewMultisound(d, 1u, "", makeLoopedMultisound("MANY", std::vector<int>(17, 1)));
              }),
              "The multisound MANY     has 17 sounds; the DSS-1 plays at most 16 in a multisound.");
}

TEST(SystemLimits, SixteenMultisoundsAndExactlyAllWordsFit)
{
    Disk disk;
    std::vector<Multisound> fifteen;
    // Fifteen multisounds of 100 words use 1500 words, which leaves room for exactly one more
    // multisound and 262144 - 1500 = 260644 words.
    for (int i = 0; i < 15; ++i)
        fifteen.push_back(makeLoopedMultisound("M" + std::to_string(i), {100}));
    disk.addSystem(makeImage("Full", fifteen));
    disk.modified = false;
    EXPECT_EQ(systemWordsFree(disk.systems[0], disk), 0x40000 - 1500);

    // Reaches both limits at once, 16 multisounds and 262144 words, and must be accepted: the
    // limits are inclusive.
    addNewMultisound(disk, 0u, "", makeLoopedMultisound("LAST", {0x40000 - 1500}));
    EXPECT_EQ(systemWordsFree(disk.systems[0], disk), 0) << "exactly 0x40000 words fit";
    disk.modified = false;
    // ONEMORE would break both limits, with 17 multisounds and 262145 words. The message expected
    // is the one about the number of multisounds, so the order of the two checks matters.
    EXPECT_EQ(refusal(disk, [](Disk& d) { addNewMultisound(d, 0u, "", makeLoopedMultisound("ONEMORE", {1})); }),
              "The System named Full would hold 17 multisounds; the DSS-1 holds at most 16.");
}

TEST(CopyMultisound, ListGainsItAndThePoolKeepsOneCopy)
{
    Disk disk;
    fillDisk(disk);
    // The name is given without padding and still finds "BASS    ".
    copyMultisound(disk, 0, 1, "BASS");
    EXPECT_EQ(listOf(disk, 1), (std::vector<std::string>{"STRINGS ", "BASS    "}));
    EXPECT_EQ(disk.systems[1].multisoundList[1].length, 30);
    // Still four: B's list refers to the BASS that the pool already holds for A.
    EXPECT_EQ(poolNames(disk).size(), 4u);
    EXPECT_TRUE(disk.modified);

    disk.modified = false;
    EXPECT_EQ(refusal(disk, [](Disk& d) { copyMultisound(d, 0, 1, "BASS"); }),
              "The System named B already holds the multisound BASS    .");
    // A name that was not found is quoted as it was typed, without padding, unlike the name of a
    // multisound that was found.
    EXPECT_EQ(refusal(disk, [](Disk& d) { copyMultisound(d, 1, 0, "LEAD"); }),
              "The System named B has no multisound named LEAD.");
}

TEST(CopyMultisound, RefusedBeyondTheWords)
{
    Disk disk;
    // 262134 words in Big plus the 11 of SMALL give 262145, one above the limit. Each System fits
    // by itself, so only the copy is refused.
    disk.addSystem(makeImage("Big", {makeLoopedMultisound("BIG", {0x40000 - 10})}));
    disk.addSystem(makeImage("Small", {makeLoopedMultisound("SMALL", {11})}));
    disk.modified = false;
    EXPECT_EQ(refusal(disk, [](Disk& d) { copyMultisound(d, 1, 0, "SMALL"); }),
              "The System named Big would need 262145 words of sample memory; the DSS-1 holds 262144 (1 too many).");
}

TEST(RemoveMultisound, RefusedWhileProgramsPlayItNamingThem)
{
    Disk disk;
    fillDisk(disk);
    // Program 0 plays BASS on oscillator 1 and program 4 on oscillator 2, so a check that looked
    // at one oscillator alone would miss one of them. The message numbers them 1 and 5, counting
    // from one.
    plays(disk, 0, 0, 1, 2);
    plays(disk, 0, 4, 2, 1);
    disk.systems[0].programs[4].name = "BASS LD ";
    EXPECT_EQ(refusal(disk, [](Disk& d) { removeMultisound(d, 0, "BASS"); }),
              "The multisound BASS     cannot be removed from the System named A: it is played by programs 1 \"!NO-NAME\", "
              "5 \"BASS LD \". Assign another multisound to them first.");
    // Leaves one program on BASS, for which the message switches to the singular "program" and
    // "it".
    plays(disk, 0, 4, 2, 2);
    EXPECT_EQ(refusal(disk, [](Disk& d) { removeMultisound(d, 0, "BASS"); }),
              "The multisound BASS     cannot be removed from the System named A: it is played by program 1 \"!NO-NAME\". "
              "Assign another multisound to it first.");
    // STRINGS is in the pool through B, but the search covers A's own list only.
    EXPECT_EQ(refusal(disk, [](Disk& d) { removeMultisound(d, 0, "STRINGS"); }),
              "The System named A has no multisound named STRINGS.");
}

TEST(RemoveMultisound, RenumbersTheProgramsAfterItAndDropsTheUnlistedFromThePool)
{
    Disk disk;
    fillDisk(disk);
    // Puts PIANO into a second System, so that its removal from A further down must not drop it
    // from the pool.
    copyMultisound(disk, 0, 1, "PIANO");
    plays(disk, 0, 3, 2, 7); // 7 plays nothing and stays so
    // BASS stands at position 1, so numbers above it that point into the list move down by one:
    // PAD goes from 2 to 1. The 7 lies beyond the three entries and must not become 6.
    removeMultisound(disk, 0, "BASS");
    EXPECT_EQ(listOf(disk, 0), (std::vector<std::string>{"PIANO   ", "PAD     "}));
    EXPECT_EQ(playing(disk, 0, 0), std::make_pair(1, 1)) << "PAD moved from 2 to 1";
    EXPECT_EQ(playing(disk, 0, 3), std::make_pair(1, 7));
    EXPECT_EQ(disk.findMultisound("BASS    "), nullptr) << "no System lists BASS any more";

    // PIANO at position 0 may be removed only when no program plays it, so all 32 programs are set
    // to PAD, which is now at 1.
    for (unsigned p = 0; p < 32; ++p)
        plays(disk, 0, p, 1, 1);
    removeMultisound(disk, 0, "PIANO");
    EXPECT_NE(disk.findMultisound("PIANO   "), nullptr) << "B still lists PIANO";
    // With PIANO gone from position 0, PAD moves from 1 to 0.
    EXPECT_EQ(playing(disk, 0, 0), std::make_pair(0, 0));
    EXPECT_TRUE(disk.modified);
}

TEST(CopyProgram, BringsItsMultisoundsAlongAndRenumbers)
{
    Disk disk;
    fillDisk(disk);
    copyMultisound(disk, 0, 1, "PAD");       // B: STRINGS, PAD
    disk.systems[0].programs[5].name = "EPIANO  ";
    plays(disk, 0, 5, 0, 2);                 // PIANO and PAD
    disk.systems[0].programs[5].params[10] = 0x55;

    // The multisounds are matched by name, not by number. PAD is already at 1 in B, and PIANO is
    // missing and joins at the end as 2. The pair (0, 2) from A therefore becomes (2, 1) in B.
    copyProgram(disk, 0, 5, 1, 31);
    const Program& copied = disk.systems[1].programs[31];
    EXPECT_EQ(copied.name, "EPIANO  ");
    EXPECT_EQ(copied.params[10], 0x55);
    EXPECT_EQ(listOf(disk, 1), (std::vector<std::string>{"STRINGS ", "PAD     ", "PIANO   "}));
    EXPECT_EQ(playing(disk, 1, 31), std::make_pair(2, 1));
    // The new list entry carries PIANO's whole length, 100 + 50 words.
    EXPECT_EQ(disk.systems[1].multisoundList[2].length, 150);
    EXPECT_EQ(playing(disk, 0, 5), std::make_pair(0, 2)) << "the source is untouched";

    // Within one System nothing needs renumbering; a byte that plays nothing is copied as it is.
    plays(disk, 0, 6, 1, 9);
    // The 9 points beyond A's three multisounds, so there is nothing to bring along and the byte
    // passes through unchanged.
    copyProgram(disk, 0, 6, 0, 7);
    EXPECT_EQ(playing(disk, 0, 7), std::make_pair(1, 9));
    EXPECT_EQ(listOf(disk, 0).size(), 3u);
}

TEST(CopyProgram, Refusals)
{
    Disk disk;
    fillDisk(disk);
    std::vector<Multisound> many;
    for (int i = 0; i < 16; ++i)
        many.push_back(makeLoopedMultisound("F" + std::to_string(i), {1}));
    // Sixteen is full by count but uses just 16 words, so a refusal can only come from the number
    // of multisounds.
    disk.addSystem(makeImage("Sixteen", many));
    disk.modified = false;
    // Program 0 of A plays PAD, which Sixteen lacks; bringing it along would make 17. The copy
    // must then fail as a whole, with the target program left as it was.
    EXPECT_EQ(refusal(disk, [](Disk& d) { copyProgram(d, 0, 0, 2, 0); }),
              "The System named Sixteen would hold 17 multisounds; the DSS-1 holds at most 16.");
    EXPECT_EQ(refusal(disk, [](Disk& d) { copyProgram(d, 0, 32, 1, 0); }),
              "There is no program 33: the DSS-1's programs are numbered 1 to 32.");
    EXPECT_EQ(refusal(disk, [](Disk& d) { copyProgram(d, 0, 0, 5, 0); }),
              "There is no System at row 6 of the Disk named New Disk.");
}

TEST(AssignMultisound, ChoosesOscillatorsFromTheListOrThePool)
{
    Disk disk;
    fillDisk(disk);
    // Oscillator 1 takes PIANO's position 0, while oscillator 2 keeps the 2 that fillDisk gave it.
    assignMultisound(disk, 0, 3, "PIANO", Oscillators::One);
    EXPECT_EQ(playing(disk, 0, 3), std::make_pair(0, 2));
    assignMultisound(disk, 0, 3, "BASS", Oscillators::Two);
    EXPECT_EQ(playing(disk, 0, 3), std::make_pair(0, 1));
    assignMultisound(disk, 0, 3, "PAD     ", Oscillators::Both);
    EXPECT_EQ(playing(disk, 0, 3), std::make_pair(2, 2));
    EXPECT_TRUE(disk.modified);

    disk.modified = false;
    // An assignment that changes no byte must leave the flag alone, so the Disk does not count as
    // changed for nothing.
    assignMultisound(disk, 0, 3, "PAD", Oscillators::Both);
    EXPECT_FALSE(disk.modified) << "it played PAD already";

    // B does not list PIANO, but the pool has it through A. It joins B's list at position 1 first,
    // and both oscillators then get that number.
    assignMultisound(disk, 1, 0, "PIANO", Oscillators::Both);
    EXPECT_EQ(listOf(disk, 1), (std::vector<std::string>{"STRINGS ", "PIANO   "})) << "joined from the pool";
    EXPECT_EQ(playing(disk, 1, 0), std::make_pair(1, 1));

    disk.modified = false;
    // ORGAN is neither in B's list nor in the pool, so there is nothing to join, and the list must
    // not grow.
    EXPECT_EQ(refusal(disk, [](Disk& d) { assignMultisound(d, 1, 0, "ORGAN", Oscillators::Both); }),
              "There is no multisound named ORGAN in the System named B or elsewhere on the Disk named New Disk.");
    EXPECT_EQ(refusal(disk, [](Disk& d) { assignMultisound(d, 1, 40, "PIANO", Oscillators::Both); }),
              "There is no program 41: the DSS-1's programs are numbered 1 to 32.");
}

TEST(DiskEdit, EveryCompositionUndoesAndRedoesExactly)
{
    // Undo restores the Disk before the edit, redo the Disk after it, byte for byte, with pool
    // multisounds dropped by a removal or added by an import moved back and forth.
    const auto snapshot = [](const Disk& disk) {
        // Joins System names, lists, program names and bytes, and the pool's parameters and sample
        // data in their order. A multisound put back at another place in the pool therefore counts
        // as a difference. The modified flag is left out because it is checked separately.
        std::string text;
        for (const auto& s : disk.systems) {
            text += s.name + "|";
            for (const auto& e : s.multisoundList)
                text += e.name + std::to_string(e.length) + ",";
            for (const auto& p : s.programs)
                text += p.name + std::string(p.params.begin(), p.params.end());
        }
        for (const auto& m : disk.multisounds)
            text += std::string(m->params.begin(), m->params.end()) + std::string(m->pcmData().begin(), m->pcmData().end());
        return text;
    };
    // Each change returns what DiskEdit needs besides the edited Disk. The removals pass on the
    // result of removeMultisound; the edits that drop nothing from the pool return an empty
    // result.
    const struct {
        const char* name;
        DiskEdit::Change change;
    } edits[] = {
        {"add to a new System",
         [](Disk& d) { addNewMultisound(d, std::nullopt, "C", makeLoopedMultisound("LEAD", {10})); return DiskEdit::Change::result_type{}; }},
        {"copy", [](Disk& d) { copyMultisound(d, 0, 1, "BASS"); return DiskEdit::Change::result_type{}; }},
        {"remove, dropped from the pool", [](Disk& d) { return removeMultisound(d, 0, "BASS"); }},
        {"remove the pool's first", [](Disk& d) { return removeMultisound(d, 0, "PIANO"); }},
        {"remove, kept in the pool", [](Disk& d) {
             // Copying PIANO to B first keeps it in the pool when A loses it. Both steps belong to
             // one change, so a single undo must take back the copy as well.
             copyMultisound(d, 0, 1, "PIANO");
             return removeMultisound(d, 0, "PIANO");
         }},
        {"copy program", [](Disk& d) { copyProgram(d, 0, 0, 1, 4); return DiskEdit::Change::result_type{}; }},
        {"assign", [](Disk& d) { assignMultisound(d, 1, 2, "PIANO", Oscillators::One); return DiskEdit::Change::result_type{}; }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        // Each edit starts from a fresh Disk, so no edit depends on the ones before it in the
        // table.
        Disk disk;
        fillDisk(disk);
        const std::string before = snapshot(disk);
        // The constructor itself runs the change, so the Disk is already edited when the next
        // snapshot is taken.
        DiskEdit edit(disk, e.change);
        const std::string after = snapshot(disk);
        EXPECT_NE(after, before);
        // The second round shows that an undo and a redo leave the edit usable, with the
        // multisounds it moves still in its keeping.
        for (int round = 0; round < 2; ++round) {
            disk.modified = false;
            EXPECT_TRUE(edit.undo(disk));
            EXPECT_EQ(snapshot(disk), before);
            EXPECT_TRUE(disk.modified);
            EXPECT_TRUE(edit.redo(disk));
            EXPECT_EQ(snapshot(disk), after);
        }
    }

    // A Disk changed otherwise since (a System renamed) is not put back over that change.
    Disk disk;
    fillDisk(disk);
    // Uses the plain copy by its position in the table, so inserting an entry before it would pick
    // another change.
    DiskEdit copy(disk, edits[1].change);
    disk.renameSystem(1, "Renamed");
    const std::string renamed = snapshot(disk);
    // Undo reports false and touches nothing, since putting back the earlier state would lose the
    // new name.
    EXPECT_FALSE(copy.undo(disk));
    EXPECT_EQ(snapshot(disk), renamed);

    const std::string before = snapshot(disk);
    // A has no multisound named NONE, so the change throws inside the constructor. The exception
    // must reach the caller, and the Disk must stay as it was.
    EXPECT_THROW(DiskEdit(disk, [](Disk& d) { copyMultisound(d, 0, 1, "NONE"); return DiskEdit::Change::result_type{}; }),
                 std::runtime_error);
    EXPECT_EQ(snapshot(disk), before);
}
