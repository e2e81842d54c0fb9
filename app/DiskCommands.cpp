// SPDX-License-Identifier: GPL-3.0-or-later
// The Disk view: its components, the button rules and the Disk commands.
#include "MainContentComponent.h"
#include "SystemWindows.h"

#include "CommandTable.h"

#include "Settings.h"
#include "Utf8.h"

#include "Disk.h"
#include "DiskEditAction.h"
#include "DiskOperation.h"

#include <stdexcept>

namespace {

void placeLabel(juce::Label& label, juce::Rectangle<int> bounds, const juce::String& text)
{
    label.setBounds(bounds);
    label.setText(text, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::topLeft);
}

// A path typed or stored as text, made absolute against the working directory.
juce::File fileAt(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

} // namespace

void MainContentComponent::buildDiskView()
{
    placeLabel(hintLabel, {25, 40, 400, 24}, "Start by creating a New disk or Opening an existing one.");
    hintLabel.setEditable(false, false, false);
    hintLabel.setComponentID("hintLabel");
    diskNameLabel.setComponentID("diskNameLabel");
    addAndMakeVisible(hintLabel);

    struct ButtonLayout {
        juce::Button& button;
        const char* id;
        const char* text;
        const char* tooltip;
        juce::Rectangle<int> bounds;
    };
    const ButtonLayout layouts[] = {
        {newButton, "newButton", "New", "Create an empty Disk that you can add Systems to using the Receive button.", {25, 80, 90, 24}},
        {openButton, "openButton", "Open", "Open a Disk file.", {25, 120, 90, 24}},
        {saveButton, "saveButton", "Save", "Save the current Disk to a file.", {25, 160, 90, 24}},
        {saveAsButton, "saveAsButton", "Save As", "Save the current Disk to a specific file.", {25, 200, 90, 24}},
        {sendButton, "sendButton", "Send", "Send the currently selected System to the DSS-1 (overwriting its current contents).",
         {425, 80, 90, 24}},
        {receiveButton, "receiveButton", "Receive", "Retrieve the System currently in the DSS-1.", {425, 120, 90, 24}},
        {renameButton, "renameButton", "Rename", "Rename the currently selected System.", {425, 160, 90, 24}},
        {removeButton, "removeButton", "Remove", "Remove (delete) the currently selected System.", {425, 200, 90, 24}},
        {upButton, "upButton", nullptr, "Move the selected System up in the list.", {380, 248, 20, 16}},
        {downButton, "downButton", nullptr, "Move the selected System down in the list.", {352, 248, 20, 16}},
    };
    for (const auto& layout : layouts) {
        if (layout.text != nullptr)
            layout.button.setButtonText(layout.text);
        layout.button.setComponentID(layout.id);
        layout.button.setTooltip(layout.tooltip);
        layout.button.setBounds(layout.bounds);
        layout.button.addListener(this);
        addAndMakeVisible(layout.button);
    }

    statusLabel.setComponentID("statusLabel");
    statusLabel.setBounds(25, 250, 320, 24);
    statusLabel.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(statusLabel);

    updateButtons();

    systemListModel.onSelectionChanged = [this](int) { updateButtons(); };
    systemListModel.onDoubleClick = [this](int row) { showSystemWindow(row); };
    systemList.setComponentID("systemList");
    systemList.setModel(&systemListModel);
    systemList.setMultipleSelectionEnabled(false);
    systemList.setBounds(140, 80, 260, 160);
    systemList.setWantsKeyboardFocus(false);
    systemList.setOutlineThickness(2);
    systemList.getViewport()->setScrollBarsShown(true, true);
    addAndMakeVisible(systemList);
}

void MainContentComponent::updateButtons()
{
    const bool open = session.isOpen();
    const bool selected = selectedRow() >= 0;
    const std::size_t systems = open ? session.disk().systems.size() : 0;

    // The file buttons are active as their commands are.
    for (auto [button, id] : {std::pair{&saveButton, CommandIDs::saveDisk}, std::pair{&saveAsButton, CommandIDs::saveDiskAs}}) {
        juce::ApplicationCommandInfo info(id);
        fillFileCommandInfo(id, info, open, !session.path().empty());
        button->setEnabled((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0);
    }
    sendButton.setEnabled(open && selected && systems >= 1);
    receiveButton.setEnabled(open);
    renameButton.setEnabled(open && selected);
    removeButton.setEnabled(open && selected && systems >= 1);
    const bool arrows = open && systemListModel.getNumRows() > 1 && selected;
    upButton.setEnabled(arrows);
    downButton.setEnabled(arrows);
    // Every change to the Disk's Systems ends here: the System windows follow.
    windows->sync(currentDisk());
}

void MainContentComponent::showDiskName(const std::string& name)
{
    placeLabel(hintLabel, {25, 40, 90, 24}, "Disk name:");
    hintLabel.setEditable(false, false, false);

    placeLabel(diskNameLabel, {115, 40, 400, 24}, displayName(name));
    diskNameLabel.setEditable(true, false, false);
    diskNameLabel.setTooltip("Click the Disk name to edit it.");
    if (!listeningToDiskName) {
        diskNameLabel.addListener(this);
        listeningToDiskName = true;
    }
    addAndMakeVisible(diskNameLabel);
}

void MainContentComponent::showStatus(const juce::String& text)
{
    statusLabel.setText(text, juce::dontSendNotification);
}

void MainContentComponent::refreshList()
{
    systemListModel.disk = currentDisk();
    systemList.setMinimumContentWidth(systemListModel.widestNameWidth());
    systemList.updateContent();
    // updateContent redraws only rows whose index or selection changed; a Disk of as many Systems
    // (an Open) would otherwise go on showing the previous Disk's names.
    systemList.repaint();
}

void MainContentComponent::newDisk()
{
    if (!dialogs.askQuestion("New Disk",
                             "This will create a new, empty Disk and will clear the current Disk. Are you sure you "
                             "want to do this?",
                             "OK", "Cancel", this))
        return;
    windows->closeAll(); // closed with their Disk
    session.newDisk();
    undo.clearUndoHistory();
    showStatus({}); // what it said was about the Disk that went
    refreshList();
    showDiskName("New Disk");
    systemList.setWantsKeyboardFocus(false);
    updateButtons();
}

void MainContentComponent::openDisk()
{
    if (session.isOpen() && session.disk().modified &&
        !dialogs.askQuestion("Changes not saved!",
                             "Your current Disk has not been saved since it was last modified. Are you sure you "
                             "want to open the new file and lose your changes?",
                             "OK", "Cancel", this, Dialogs::DefaultButton::second))
        return;

    const auto chosen = dialogs.chooseFileToOpen("Choose a file to open...",
                                                 fileAt(properties->getValue(SettingsKeys::lastDirectory)),
                                                 "*.dssdsk;*.ds1");
    if (!chosen)
        return;
    openChosenFile(chosen->getFullPathName());
}

void MainContentComponent::openFile(const juce::String& path)
{
    runCommand([this, path] {
        if (session.modified() &&
            !dialogs.askQuestion("Changes not saved!",
                                 "Your current Disk has not been saved since it was last modified. Are you sure you "
                                 "want to open the new file and lose your changes?",
                                 "OK", "Cancel", this, Dialogs::DefaultButton::second))
            return;
        openChosenFile(fileAt(path).getFullPathName());
    });
}

void MainContentComponent::openChosenFile(const juce::String& path)
{
    const juce::String fileName = juce::File(path).getFileName();
    if (fileName.isNotEmpty() && path.endsWith(fileName))
        properties->setValue(SettingsKeys::lastDirectory, path.dropLastCharacters(fileName.length()));

    // The session replaces the Disk only by one that loaded completely; a file that cannot be read
    // leaves the user's Disk, its name, path and buttons as they were, and the error box gives
    // the reason on its second line.
    const LoadReport report = session.open(path.toStdString());
    undo.clearUndoHistory();
    showStatus({}); // what it said was about the Disk that went
    rememberRecentFile(*properties, path);
    windows->closeAll(); // closed with their Disk (the Disk stays when the file cannot be read)
    refreshList();
    showDiskName(session.disk().name);
    updateButtons();
    if (systemListModel.getNumRows() > 0) {
        systemList.setWantsKeyboardFocus(true);
        systemList.selectRow(0);
    }
    updateTitle();
    showLoadReport(report);
}

void MainContentComponent::showLoadReport(const LoadReport& report)
{
    if (report.clean())
        return;
    juce::String message = toJuceString(report.heading()) + "\n";
    for (const auto& line : report.lines())
        message += "\n" + displayName(line);
    dialogs.showWarning("Rescue report", message);
}

void MainContentComponent::saveDisk()
{
    if (!session.isOpen() || session.path().empty())
        return;
    // A Disk from a DSS-1 floppy set is saved to a Disk file of its own (NAME.dssdsk): the
    // floppy's files are only ever read.
    if (session.saveNeedsNewName()) {
        saveDiskAs();
        return;
    }
    const juce::String path = displayName(session.path());
    if (!dialogs.askQuestion("Save Disk", "Save Disk to file  " + path + " ?", "OK", "Cancel", this))
        return;
    auto ifChanged = DiskSession::IfChanged::refuse;
    if (session.changedOnDisk()) {
        if (!dialogs.askQuestion("File changed on disk",
                                 "The file " + path + " has been changed by another program since this Disk was "
                                 "opened or saved. Do you want to replace it with this Disk and lose those changes?",
                                 "Replace", "Cancel", this, Dialogs::DefaultButton::second))
            return;
        ifChanged = DiskSession::IfChanged::replace;
    }
    session.save(ifChanged);
    updateButtons();
}

bool MainContentComponent::confirmOverwriteOfAppended(const juce::File& file)
{
    // The chooser warned about the name the user typed, not about the name with the extension added.
    if (!file.exists())
        return true;
    return dialogs.askQuestion("File already exists",
                               "There's already a file called " + displayName(file.getFullPathName()) +
                                   ". Are you sure you want to overwrite it?",
                               "Overwrite", "Cancel", this);
}

void MainContentComponent::saveDiskAs()
{
    if (!session.isOpen())
        return;
    const juce::String start = session.path().empty() ? properties->getValue(SettingsKeys::lastDirectory)
                                                      : toJuceString(session.path());
    juce::File proposal = fileAt(start);
    if (proposal.isDirectory())
        proposal = fileAt(start + toJuceString(session.disk().name) + ".dssdsk");
    else if (proposal.getFileExtension().equalsIgnoreCase(".DS1"))
        proposal = proposal.withFileExtension(".dssdsk");

    const auto chosen = dialogs.chooseFileToSave("Choose a file to save...", proposal, "*.dssdsk", true);
    if (!chosen)
        return;
    juce::String path = chosen->getFullPathName();
    const juce::String fileName = chosen->getFileName();
    if (fileName.isNotEmpty() && path.endsWith(fileName))
        properties->setValue(SettingsKeys::lastDirectory, path.dropLastCharacters(fileName.length()));
    const OutputPath output = withExtension(path.toStdString(), ".dssdsk");
    if (output.appended) {
        path = toJuceString(output.path);
        if (!confirmOverwriteOfAppended(juce::File(path)))
            return;
    }
    // The Disk's file becomes path once it is written there; a failed save keeps the old one.
    session.saveAs(path.toStdString());
    rememberRecentFile(*properties, path);
    updateButtons();
}

void MainContentComponent::renameSelectedSystem()
{
    const int row = selectedRow();
    if (!session.isOpen() || row < 0)
        return;
    juce::AlertWindow window("Rename System", juce::String(), juce::MessageBoxIconType::NoIcon, nullptr);
    const std::string oldName = session.disk().systemName(static_cast<unsigned>(row));
    window.addTextEditor("SystemNameTextbox", displayName(oldName), "System Name:");
    window.getTextEditor("SystemNameTextbox")->setInputRestrictions(64, juce::String());
    window.addButton("Ok", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // The name box takes the typing as soon as the dialog is up (the dialogs put a text box first).
    if (dialogs.runCustom(window) == 0)
        return;
    // Compared as shown: a stored name that is not UTF-8 is shown byte by byte, and Ok alone must
    // keep its bytes rather than store their UTF-8 spelling.
    const juce::String typed = window.getTextEditor("SystemNameTextbox")->getText();
    if (typed == displayName(oldName))
        return;
    const std::string newName = typed.toStdString();
    const auto index = static_cast<unsigned>(row);
    editDisk(DiskOperation::renameSystem(session.disk(), index, newName), [this, index] {
        if (session.isOpen() && index < session.disk().systems.size())
            windows->systemRenamed(index, session.disk().systemName(index));
        afterEdit();
    });
}

void MainContentComponent::removeSelectedSystem()
{
    const int row = selectedRow();
    if (!session.isOpen() || row < 0)
        return;
    const std::string name = session.disk().systemName(static_cast<unsigned>(row));
    const juce::String message =
        "Are you sure you want to remove the system named " + displayName(name) + " from the Disk?";
    juce::AlertWindow window("Remove System", message, juce::MessageBoxIconType::NoIcon, nullptr);
    window.setDescription(message); // what a screen reader reads out
    // Return, pressed before the question was read, keeps the System: Cancel is the default and
    // has the keyboard first; Ok takes its initial letter.
    window.addButton("Ok", 1, juce::KeyPress('o'));
    window.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::returnKey), juce::KeyPress(juce::KeyPress::escapeKey));
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            button->setExplicitFocusOrder(button->getButtonText() == "Cancel" ? 1 : 2);
    if (dialogs.runCustom(window) == 0)
        return;
    // The System the user asked about goes, even when an earlier System bears the same name.
    const auto index = static_cast<unsigned>(row);
    editDisk(DiskOperation::removeSystem(session.disk(), index), [this] { afterSystemsMoved(); });
}

void MainContentComponent::moveSystemUp()
{
    const int row = selectedRow();
    if (!session.isOpen() || session.disk().systems.size() <= 1 || row <= 0)
        return;
    moveSystem(row, row - 1);
}

void MainContentComponent::moveSystemDown()
{
    const int row = selectedRow();
    if (!session.isOpen() || row < 0 || static_cast<std::size_t>(row) + 1 >= session.disk().systems.size())
        return;
    moveSystem(row, row + 1);
}

void MainContentComponent::moveSystem(int row, int to)
{
    if (editDisk(DiskOperation::moveSystem(session.disk(), static_cast<unsigned>(row), static_cast<unsigned>(to)),
                 [this] { afterSystemsMoved(); }))
        systemList.selectRow(to);
}

bool MainContentComponent::editDisk(const DiskOperation& operation, std::function<void()> changed)
{
    std::string error;
    undo.beginNewTransaction(toJuceString(operation.description));
    if (!undo.perform(new DiskEditAction(session.disk(), operation.change, std::move(changed), error))) {
        if (!error.empty())
            throw std::runtime_error(error);
        return false;
    }
    return true;
}

void MainContentComponent::afterSystemsMoved()
{
    // The System windows follow their Systems to their new places (one whose System went closes)
    // before they are refreshed place by place.
    windows->sync(currentDisk());
    afterEdit();
}
