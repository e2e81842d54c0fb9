// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's edits of the Disk in the one undo history: each is taken back exactly and done
// again, the menu names it, and it shares the history with the System windows' edits.
#include "DiskViewFixture.h"

#include "CommandTable.h"
#include "SystemViewComponent.h"
#include "SystemWindows.h"

namespace {

// What an edit may change: the Systems in order with their contents, the pool, the Disk's name.
struct DiskState {
    std::string name;
    std::vector<std::string> systems;
    std::vector<std::string> pool;
    // Holds one entry per pool multisound, at the same index as its name in pool, so a multisound
    // that comes back under the right name but with other bytes still counts as a difference.
    std::vector<std::vector<std::uint8_t>> samples;
    // Compares member by member, and vectors in order, so two Systems that only swapped places
    // make the states unequal.
    bool operator==(const DiskState&) const = default;
};

// Copies everything by value, so a snapshot taken before an edit stays as it was while the Disk
// changes. The modified flag is not part of it and is checked on its own.
DiskState stateOf(const Disk& disk)
{
    DiskState state{disk.name, disk.systemNames(), {}, {}};
    for (const auto& m : disk.multisounds) {
        state.pool.push_back(m->name());
        state.samples.push_back(m->pcmData());
    }
    return state;
}

} // namespace

class DiskUndoTest : public DiskViewTest {
protected:
    // Asks the content for the command's details at the moment of the call, so the name reflects
    // what the history holds right then. Call it again after each edit, undo or redo.
    juce::String commandName(juce::CommandID id)
    {
        juce::ApplicationCommandInfo info(id);
        content->getCommandInfo(id, info);
        return info.shortName;
    }
    // Must be called before the click that opens the dialog, because the answer waits in a queue.
    // The lambda takes the name by copy since it runs after this function has returned.
    void answerRename(const juce::String& name)
    {
        dialogs.customAnswers.push_back([name](juce::AlertWindow& window) {
            window.getTextEditor("SystemNameTextbox")->setText(name);
            return 1;
        });
    }
};

TEST_F(DiskUndoTest, EachMainWindowEditIsUndoneExactlyAndRedone)
{
    // Each row gives the Systems to start with, the row to select, the edit, the menu name it must
    // produce and the list afterwards. The edits are lambdas, so they run only when the loop
    // reaches them.
    const struct {
        const char* name;
        std::vector<std::string> systems;
        int row;
        std::function<void()> edit;
        const char* undoName;
        std::vector<std::string> after;
    } cases[] = {
        {"Rename", {"A", "B", "C"}, 1, [this] { answerRename("Piano"); click(button("renameButton")); },
         "Undo Rename System 'B'", {"A", "Piano", "C"}},
        {"Remove", {"A", "Piano", "C"}, 1,
         [this] { dialogs.customAnswers.push_back([](juce::AlertWindow&) { return 1; }); click(button("removeButton")); },
         "Undo Remove System 'Piano'", {"A", "C"}},
        {"Remove the only System: its multisounds leave the pool and come back", {"Only"}, 0,
         [this] { dialogs.customAnswers.push_back([](juce::AlertWindow&) { return 1; }); click(button("removeButton")); },
         "Undo Remove System 'Only'", {}},
        {"Up", {"A", "B", "C"}, 2, [this] { click(button("upButton")); }, "Undo Move System 'C' Up",
         {"A", "C", "B"}},
        {"Down", {"A", "B", "C"}, 0, [this] { click(button("downButton")); }, "Undo Move System 'A' Down",
         {"B", "A", "C"}},
        {"the Disk name", {"A"}, 0,
         [this] { label("diskNameLabel").setText("Strings", juce::sendNotificationSync); },
         "Undo Rename Disk 'Undo'", {"A"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No Disk is open before the first case, so the null test has to come first. The answer is
        // queued only when there are changes to lose.
        if (content->currentDisk() != nullptr && disk().modified)
            dialogs.answers.push_back(true); // lose the last case's changes
        // The counter gives each case a file of its own: undo1, undo2 and so on.
        open(writeDiskFile("undo" + juce::String(++n) + ".dssdsk", c.systems, "Undo"));
        EXPECT_FALSE(content->undoManager().canUndo()); // a Disk opened starts a history of its own
        // Selected before the snapshot and the edit, because the buttons act on the selected row.
        list().selectRow(c.row);
        const DiskState before = stateOf(disk());
        // With an empty history the command carries its plain name, with no edit after it.
        EXPECT_EQ(commandName(CommandIDs::undo), "Undo");
        c.edit();
        // Kept for the redo check below, which must reach this same state again and not merely the
        // same list of names.
        const DiskState edited = stateOf(disk());
        EXPECT_EQ(edited.systems, c.after);
        EXPECT_TRUE(disk().modified);
        EXPECT_EQ(commandName(CommandIDs::undo), c.undoName);

        // The false asks for a synchronous call, so the Disk can be compared on the next line.
        EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::undo, false));
        // For the case with the only System, this also needs the pool's names and sample bytes
        // back in their old order.
        EXPECT_EQ(stateOf(disk()), before);
        EXPECT_EQ(listedNames(), c.systems);
        EXPECT_EQ(label("diskNameLabel").getText(), "Undo");
        // Only the first "Undo" may change, because the last case's Disk is itself called Undo:
        // "Undo Rename Disk 'Undo'" has to become "Redo Rename Disk 'Undo'".
        EXPECT_EQ(commandName(CommandIDs::redo), juce::String(c.undoName).replaceFirstOccurrenceOf("Undo", "Redo"));
        EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::redo, false));
        EXPECT_EQ(stateOf(disk()), edited);
        EXPECT_EQ(listedNames(), c.after);
    }
}

TEST_F(DiskUndoTest, MainWindowAndSystemWindowEditsShareOneHistoryAndWindowsFollowTheirSystems)
{
    open(writeDiskFile("shared.dssdsk", {"A", "B"}, "Shared"));
    list().selectRow(1);
    // Opens the window of the selected System, B. The rest of the test works through that window,
    // so a failure here ends it.
    ASSERT_TRUE(commandManager->invokeDirectly(CommandIDs::showSystem, false));
    // An edit in B's window, then B moved up and renamed in the main window.
    dialogs.customAnswers.push_back([](juce::AlertWindow& window) {
        window.getComboBoxComponent("multisound")->setSelectedItemIndex(3);
        return 1;
    });
    // The click opens the dialog answered above. Choosing index 3 there is what puts 3 into
    // parameter 60 of B's first program.
    content->systemWindows().windowFor(1)->view().programs.onCellClicked(0, 2);
    ASSERT_EQ(disk().systems[1].programs[0].params[60], 3);
    // B goes from row 1 to row 0, so from here on its window is looked up under 0.
    click(button("upButton"));
    answerRename("Bass");
    click(button("renameButton"));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Bass", "A"}));
    ASSERT_NE(content->systemWindows().windowFor(0), nullptr); // B's window went with it
    EXPECT_EQ(content->systemWindows().windowFor(0)->view().system().name, "Bass");

    // Taken back in order: the name, the move, then the window's edit.
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::undo, false));
    EXPECT_EQ(content->systemWindows().windowFor(0)->view().system().name, "B");
    // Undoing the move puts B back in row 1, and its window must be found under 1 again.
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::undo, false));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"A", "B"}));
    ASSERT_NE(content->systemWindows().windowFor(1), nullptr);
    EXPECT_EQ(content->systemWindows().windowFor(1)->view().system().name, "B");
    // The entry left at the bottom was made in the System window, which shows that both windows
    // write to one history.
    EXPECT_EQ(commandName(CommandIDs::undo), "Undo Choose Multisound");
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::undo, false));
    EXPECT_EQ(disk().systems[1].programs[0].params[60], 0);
    // Three edits and three undos leave nothing, so no step added an extra entry.
    EXPECT_FALSE(content->undoManager().canUndo());
}
