// SPDX-License-Identifier: GPL-3.0-or-later
// The Disk view: layout, the button rules, the list and the System commands.
#include "DiskViewFixture.h"

#include <map>

TEST_F(DiskViewTest, ComponentsHaveTheirTextsTooltipsAndBounds)
{
    // The arrow buttons have an empty text here, which makes the loop skip the caption check for
    // them. They are told apart by their component names after the loop.
    const struct {
        juce::Component* component;
        const char* text;
        const char* tooltip;
        juce::Rectangle<int> bounds;
    } rows[] = {
        {&button("newButton"), "New", "Create an empty Disk that you can add Systems to using the Receive button.", {25, 80, 90, 24}},
        {&button("openButton"), "Open", "Open a Disk file.", {25, 120, 90, 24}},
        {&button("saveButton"), "Save", "Save the current Disk to a file.", {25, 160, 90, 24}},
        {&button("saveAsButton"), "Save As", "Save the current Disk to a specific file.", {25, 200, 90, 24}},
        {&button("sendButton"), "Send", "Send the currently selected System to the DSS-1 (overwriting its current contents).", {425, 80, 90, 24}},
        {&button("receiveButton"), "Receive", "Retrieve the System currently in the DSS-1.", {425, 120, 90, 24}},
        {&button("renameButton"), "Rename", "Rename the currently selected System.", {425, 160, 90, 24}},
        {&button("removeButton"), "Remove", "Remove (delete) the currently selected System.", {425, 200, 90, 24}},
        {&button("upButton"), "", "Move the selected System up in the list.", {380, 248, 20, 16}},
        {&button("downButton"), "", "Move the selected System down in the list.", {352, 248, 20, 16}},
    };
    for (const auto& row : rows) {
        // The table holds plain components, while caption and tooltip belong to buttons. The cast
        // must succeed before the trace line below uses the pointer.
        auto* button = dynamic_cast<juce::Button*>(row.component);
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->getTooltip());
        if (*row.text != '\0') {
            EXPECT_EQ(button->getButtonText(), row.text);
        }
        EXPECT_EQ(button->getTooltip(), row.tooltip);
        EXPECT_EQ(button->getBounds(), row.bounds);
        EXPECT_TRUE(button->isVisible());
        // Being a direct child of the content means the bounds above are in the content's own
        // coordinates.
        EXPECT_EQ(button->getParentComponent(), content.get());
    }
    EXPECT_EQ(button("upButton").getName(), "UpButton");
    EXPECT_EQ(button("downButton").getName(), "DownButton");
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 0, 540, 280));
    EXPECT_EQ(list().getBounds(), juce::Rectangle<int>(140, 80, 260, 160));
    EXPECT_EQ(list().getOutlineThickness(), 2);
    EXPECT_EQ(list().getRowHeight(), 22);
    EXPECT_FALSE(list().getWantsKeyboardFocus());
    EXPECT_EQ(content->getChildComponent(0)->getBounds(), juce::Rectangle<int>(0, 0, 540, 24)); // the menu bar

    EXPECT_EQ(label("hintLabel").getText(), "Start by creating a New disk or Opening an existing one.");
    EXPECT_EQ(label("hintLabel").getBounds(), juce::Rectangle<int>(25, 40, 400, 24));
    EXPECT_EQ(label("hintLabel").getJustificationType(), juce::Justification::topLeft);
    // Looked up by ID because the label may not exist before a Disk is open. Absent and hidden are
    // both accepted.
    const auto* nameLabel = content->findChildWithID("diskNameLabel");
    EXPECT_TRUE(nameLabel == nullptr || !nameLabel->isVisible());
    EXPECT_EQ(buttons(), kNoDisk);
}

TEST_F(DiskViewTest, NewAsksEveryTimeAndCancelChangesNothing)
{
    // A false answer stands for Cancel. It is queued first because the question is answered during
    // the click.
    dialogs.answers = {false};
    click(button("newButton"));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].title, "New Disk");
    EXPECT_EQ(dialogs.questions[0].message, "This will create a new, empty Disk and will clear the current Disk. "
                                            "Are you sure you want to do this?");
    EXPECT_EQ(dialogs.questions[0].button1, "OK");
    EXPECT_EQ(dialogs.questions[0].button2, "Cancel");
    // After Cancel there is still no Disk, and the hint and the buttons stay as they were at the
    // start.
    EXPECT_EQ(content->currentDisk(), nullptr);
    EXPECT_EQ(label("hintLabel").getText(), "Start by creating a New disk or Opening an existing one.");
    EXPECT_EQ(buttons(), kNoDisk);

    newDisk();
    EXPECT_EQ(disk().name, "New Disk");
    EXPECT_FALSE(disk().modified);
    EXPECT_EQ(label("hintLabel").getText(), "Disk name:");
    // The hint shrinks from 400 to 90 pixels to make room: it starts at 25 and ends at 115,
    // exactly where the name label begins.
    EXPECT_EQ(label("hintLabel").getBounds(), juce::Rectangle<int>(25, 40, 90, 24));
    EXPECT_TRUE(label("diskNameLabel").isVisible());
    EXPECT_EQ(label("diskNameLabel").getText(), "New Disk");
    EXPECT_EQ(label("diskNameLabel").getBounds(), juce::Rectangle<int>(115, 40, 400, 24));
    EXPECT_EQ(label("diskNameLabel").getTooltip(), "Click the Disk name to edit it.");
    EXPECT_TRUE(label("diskNameLabel").isEditableOnSingleClick());
    // Clicking elsewhere while editing therefore keeps the typed name instead of dropping it.
    EXPECT_FALSE(label("diskNameLabel").doesLossOfFocusDiscardChanges());
    // An empty Disk can be saved under a chosen name or receive a System. Everything that needs a
    // selected System stays off.
    EXPECT_EQ(buttons(), kEmptyDisk);

    // Asked again with a Disk open; OK replaces it.
    label("diskNameLabel").setText("Edited", juce::sendNotificationSync);
    newDisk();
    EXPECT_EQ(disk().name, "New Disk");
    // One cancelled question plus one for each of the two newDisk calls. The edited Disk did not
    // cause a second question about unsaved changes.
    EXPECT_EQ(dialogs.questions.size(), 3u);
}

TEST_F(DiskViewTest, RenameAcceptsEmptyAndSameNamesAndLimitsTheEditor)
{
    // Opening selects row 0, so the first rename below is about "First".
    open(writeDiskFile("r.dssdsk", {"First", "Second"}));
    juce::String initialText;
    // Capturing by reference works here because the answer runs during the click, while
    // initialText is still alive.
    dialogs.customAnswers.push_back([&](juce::AlertWindow& window) {
        initialText = window.getTextEditorContents("SystemNameTextbox");
        return 0;
    });
    click(button("renameButton"));
    EXPECT_EQ(dialogs.customTitles.back(), "Rename System");
    EXPECT_EQ(initialText, "First");

    // newName null: Ok without touching the editor.
    const struct {
        const char* name;
        const char* oldName;
        const char* newName;
        // What the dialog returns: 1 for OK, 0 for Cancel.
        int result;
        // Whether the Disk must count as changed. Confirming the name it already has does not,
        // while an empty name or one another System already uses is accepted as a change.
        bool modified;
        const char* expected;
    } cases[] = {
        {"same name", "Second", "Second", 1, false, "Second"},
        {"cancel", "Second", "Changed", 0, false, "Second"},
        {"empty", "Second", "", 1, true, ""},
        {"another System's name", "Second", "First", 1, true, "First"},
        // A stored name that is not UTF-8 is shown byte by byte; Ok alone must keep its bytes.
        {"not UTF-8, untouched", "Caf\xE9", nullptr, 1, false, "Caf\xE9"},
        {"not UTF-8, retyped", "Caf\xE9", "Cafe", 1, true, "Cafe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins anew, so a Disk changed by the case before does not get in the way of
        // opening the next file.
        makeContent();
        open(writeDiskFile("r2.dssdsk", {"First", c.oldName}));
        list().selectRow(1);
        // The states include Save, so this also shows that a rename does not switch Save on or
        // off: it is the same before and after, even in the cases that modify the Disk.
        const ButtonState before = buttons();
        dialogs.customAnswers.push_back([&](juce::AlertWindow& window) {
            // Null and empty differ: null leaves the editor untouched, while an empty string
            // clears it and gives the System an empty name.
            if (c.newName != nullptr)
                window.getTextEditor("SystemNameTextbox")->setText(c.newName);
            return c.result;
        });
        click(button("renameButton"));
        // Reads the name from the Disk and not from the list, so the untouched name must still
        // hold its single byte E9 and not a converted form.
        EXPECT_EQ(disk().systemName(1), c.expected);
        EXPECT_EQ(disk().modified, c.modified);
        EXPECT_EQ(buttons(), before);
    }
}

TEST_F(DiskViewTest, RenameEditorAndDiskNameStopTypingAt64Characters)
{
    open(writeDiskFile("t.dssdsk", {"S"}));
    int typed = 0;
    dialogs.customAnswers.push_back([&](juce::AlertWindow& window) {
        auto* editor = window.getTextEditor("SystemNameTextbox");
        // Selecting everything makes the inserted text replace the old name, so the count is not
        // affected by the "S" already there.
        editor->selectAll();
        // Inserting at the caret passes through the editor's length limit as typing does, which
        // setText would go around. Of the 70 characters, 64 remain.
        editor->insertTextAtCaret(juce::String::repeatedString("y", 70));
        typed = editor->getText().length();
        // Cancelled, since only the editor's limit matters here and the Disk is to stay unmodified
        // for the second half.
        return 0;
    });
    click(button("renameButton"));
    EXPECT_EQ(typed, 64);

    content->addToDesktop(0); // the editor takes the keyboard focus, which needs a component on screen
    content->setVisible(true);
    // The label creates its editor only while it is being edited, so it has to be shown before it
    // can be fetched.
    label("diskNameLabel").showEditor();
    auto* editor = label("diskNameLabel").getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insertTextAtCaret(juce::String::repeatedString("z", 70));
    // The false means that the edit is not discarded, so hiding the editor hands the text over to
    // the Disk.
    label("diskNameLabel").hideEditor(false);
    content->removeFromDesktop();
    EXPECT_EQ(disk().name, std::string(64, 'z'));
    EXPECT_TRUE(disk().modified);
}

TEST_F(DiskViewTest, RemoveAsksAboutAndRemovesTheSelectedSystem)
{
    open(writeDiskFile("rm.dssdsk", {"Only"}));
    // The first answer cancels, so the System must still be in the list afterwards.
    dialogs.customAnswers.push_back([](juce::AlertWindow& window) {
        EXPECT_EQ(window.getName(), "Remove System");
        return 0;
    });
    click(button("removeButton"));
    EXPECT_EQ(listedNames().size(), 1u);

    juce::String message;
    int buttonCount = 0;
    // The text and the number of buttons are copied out while the dialog exists and compared after
    // the click.
    dialogs.customAnswers.push_back([&](juce::AlertWindow& window) {
        message = window.getDescription();
        buttonCount = window.getNumButtons();
        return 1;
    });
    click(button("removeButton"));
    EXPECT_EQ(message, "Are you sure you want to remove the system named Only from the Disk?");
    EXPECT_EQ(buttonCount, 2);
    EXPECT_TRUE(listedNames().empty());
    // With the list empty there is no row to select, which JUCE reports as -1.
    EXPECT_EQ(selected(), -1);
    EXPECT_TRUE(disk().multisounds.empty()); // the pool went with the only System
    // This is kEmptyDisk with Save on as well: the Disk was opened from a file and then emptied.
    EXPECT_EQ(buttons(), (ButtonState{true, true, false, true, false, false, false, false}));
}

TEST_F(DiskViewTest, TwoSystemsOfOneNameRemoveTheSelectedOne)
{
    // Same name, different programs: the selected one must go, not merely the first of its name.
    Disk saved("Twins");
    SystemImage first = demoImage("Twin");
    SystemImage second = demoImage("Twin");
    // Flipping the lowest bit makes the two Twins differ whatever value the demo has there.
    second.programs[0].params[0] ^= 0x01;
    saved.addSystem(demoImage("Before"));
    saved.addSystem(first);
    saved.addSystem(demoImage("Middle"));
    saved.addSystem(second);
    const auto file = dir.getChildFile("twins.dssdsk");
    // Written to a file and opened again, so the Systems under test are the ones the program has
    // loaded itself.
    saved.save(file.getFullPathName().toStdString());
    open(file);

    // Rows are Before, Twin, Middle, Twin, so row 3 is the second Twin.
    list().selectRow(3);
    dialogs.customAnswers.push_back([](juce::AlertWindow&) { return 1; });
    click(button("removeButton"));
    // Removing the first Twin by mistake would leave Before, Middle, Twin, so the order already
    // tells the two apart. The next check confirms it by the program data.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Before", "Twin", "Middle"}));
    EXPECT_EQ(disk().systems[1].programs[0].params, first.programs[0].params);
    // The Systems that remain still use the pool, so it must not be emptied as it is when the only
    // System goes.
    EXPECT_FALSE(disk().multisounds.empty());
}

TEST_F(DiskViewTest, UpAndDownMoveTheSelectionAndDoNothingAtTheEnds)
{
    open(writeDiskFile("ud.dssdsk", {"A", "B", "C"}));
    ASSERT_EQ(selected(), 0);
    // A is already at the top, so the click must change neither the order nor the modified flag.
    click(button("upButton"));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(disk().modified);

    click(button("downButton"));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"B", "A", "C"}));
    // The selection goes with the moved System and does not stay on its row. That is why the next
    // click on Down moves A again, from row 1 to row 2.
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(disk().modified);
    click(button("downButton"));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"B", "C", "A"}));
    // A is in row 2 of 0 to 2, so there is nothing below to change places with.
    click(button("downButton")); // last row
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(selected(), 2);
    click(button("upButton"));
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(selected(), 1);

    // One System: the arrows are off.
    dialogs.answers = {true}; // the moves are unsaved changes
    open(writeDiskFile("one.dssdsk", {"Solo"}));
    EXPECT_FALSE(button("upButton").isEnabled());
    EXPECT_FALSE(button("downButton").isEnabled());
}

TEST_F(DiskViewTest, DiskNameEditSetsModifiedOnlyWhenTheNameChanges)
{
    newDisk();
    // Setting the name it already has must not count as a change.
    label("diskNameLabel").setText("New Disk", juce::sendNotificationSync);
    EXPECT_FALSE(disk().modified);
    // The synchronous notification makes the edit reach the Disk before the next line reads it.
    label("diskNameLabel").setText("Drums", juce::sendNotificationSync);
    EXPECT_EQ(disk().name, "Drums");
    EXPECT_TRUE(disk().modified);
}

TEST_F(DiskViewTest, ListDrawsNamesCutTo64CharactersAndMeasuresWholeNames)
{
    // Six characters over the drawing limit of 64, so the drawn width and the measured width must
    // come out different.
    const std::string longName(70, 'W');
    open(writeDiskFile("long.dssdsk", {"Short", longName}));
    auto* model = dynamic_cast<SystemListboxModel*>(list().getModel());
    ASSERT_NE(model, nullptr);
    // Has to be the size the model measures with, or the widths below would not agree.
    const juce::Font font(15.4f);
    // The width covers all 70 characters plus 10 pixels, although only 64 are drawn.
    EXPECT_EQ(model->widestNameWidth(), font.getStringWidth(juce::String(longName)) + 10);
    // The list's horizontal extent follows the whole name, with a scroll bar to reach it.
    EXPECT_GE(list().getViewport()->getViewedComponent()->getWidth(), model->widestNameWidth());
    EXPECT_TRUE(list().getHorizontalScrollBar().isVisible());

    // Drawn into an image wide enough for everything: the ink ends where 64 characters end.
    const int width = 2000, height = 22;
    // Paints one row on white and returns two things: the rightmost column with a pixel darker
    // than half brightness, and the colour of the top right pixel. The columns are scanned from
    // left to right, so the last hit wins.
    auto inkEnd = [&](int row, bool selectedRow) {
        juce::Image image(juce::Image::RGB, width, height, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        model->paintListBoxItem(row, g, width, height, selectedRow);
        // Stays -1 when no dark pixel is found, which is how a row without any text is recognised.
        int last = -1;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (image.getPixelAt(x, y).getBrightness() < 0.5f)
                    last = x;
        // The image is far wider than the text, so its top right corner shows the row's background
        // alone.
        return std::make_pair(last, image.getPixelAt(width - 1, 0));
    };
    const auto [end, background] = inkEnd(1, true);
    // The text starts 5 pixels in, so this is where the 64th W ends.
    const int full64 = 5 + juce::Font(15.4f).getStringWidth(juce::String(std::string(64, 'W')));
    EXPECT_LE(end, full64);
    // The 30 pixels of tolerance allow for the blank edge of the last letter. Together with the
    // upper bound, this rules out both the whole 70 characters and a cut well before 64.
    EXPECT_GT(end, full64 - 30);
    // The selected row's colour has a blue part of FA, a brightness of about 0.98, so the scan
    // above does not take the highlight for ink.
    EXPECT_EQ(background, juce::Colour(0xFF87CEFAu));
    // The list has only rows 0 and 1. The model must accept a row number past the end and draw
    // nothing.
    EXPECT_EQ(inkEnd(5, false).first, -1); // beyond the last row: nothing
    EXPECT_EQ(model->getNumRows(), 2);
}

TEST_F(DiskViewTest, FirstPaintGivesTheKeyboardFocusToNew)
{
    content->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    content->setVisible(true);
    content->toFront(false); // no focus from the window system: only the first paint gives it
    // Painting happens in the message loop, so the test runs the loop until the button has the
    // focus or five seconds have passed.
    EXPECT_TRUE(pumpUntil([this] { return button("newButton").hasKeyboardFocus(false); }, 5000));
    EXPECT_FALSE(list().getWantsKeyboardFocus());
    content->removeFromDesktop();
}

namespace {
// Forwards to the real model and counts the rows it is asked to draw.
struct CountingModel : juce::ListBoxModel {
    // Keeps only a reference, so the real model must outlive this object.
    explicit CountingModel(SystemListboxModel& model) : real(model) {}
    int getNumRows() override { return real.getNumRows(); }
    // Counts one for each row drawn, not for each repaint of the list: one full repaint of two
    // rows adds 2.
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        ++paints;
        real.paintListBoxItem(row, g, width, height, selected);
    }
    // Passed on so that selecting a row still reaches the real model while this one stands in
    // front of it.
    void selectedRowsChanged(int row) override { real.selectedRowsChanged(row); }
    SystemListboxModel& real;
    int paints = 0;
};
} // namespace

TEST_F(DiskViewTest, OpeningADiskOfAsManySystemsRedrawsTheList)
{
    // Defined after the first-paint test, which must be the first to paint in a whole-binary run.
    // Same row count, same widest name, row 0 selected before and after: only the names change,
    // and the list must still be drawn again rather than go on showing the old Disk.
    content->addToDesktop(0);
    content->setVisible(true);
    open(writeDiskFile("first.dssdsk", {"One", "Two"}));
    // Fetched before the list gets the counting model, because it is needed again to put the real
    // one back.
    auto* real = dynamic_cast<SystemListboxModel*>(list().getModel());
    ASSERT_NE(real, nullptr);
    CountingModel counting(*real);
    // The list stores the plain pointer and does not own the model. Changing the model causes
    // painting of its own, which is why the test waits for that first.
    list().setModel(&counting);
    EXPECT_TRUE(pumpUntil([&] { return counting.paints > 0; }, 5000));
    // Lets paints that are still pending finish, so they are not counted as a reaction to the
    // second Disk.
    pump(100);

    counting.paints = 0;
    open(writeDiskFile("second.dssdsk", {"Two", "One"}));
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"Two", "One"}));
    // Both rows must be drawn again, hence at least 2. A list that took the two Disks for the same
    // would stay at 0 until the time runs out.
    EXPECT_TRUE(pumpUntil([&] { return counting.paints >= 2; }, 2000)) << counting.paints << " rows drawn";

    // The counting model is a local variable, so the list must let go of it before the test
    // returns.
    list().setModel(real);
    content->removeFromDesktop();
}
