// SPDX-License-Identifier: GPL-3.0-or-later
// Send and Receive: the two commands and their completion steps on the message thread.
#include "MainContentComponent.h"

#include "JuceDialogs.h"
#include "Settings.h"
#include "Utf8.h"

#include "Disk.h"
#include "SendBackup.h"

#include <ctime>

void MainContentComponent::sendSystem(bool programsOnly)
{
    const int row = selectedRow();
    if (!session.isOpen() || row < 0)
        return;
    // Which System goes, and to the instrument on which channel (a channel that reads as 0 is 16, as
    // the tasks address it).
    const juce::String what = " with the System '" + displayName(session.disk().systemName(static_cast<unsigned>(row)))
                              + "'. Are you sure you want to Send?";
    const juce::String channel(((settingMidiChannel(*properties) - 1) & 0x0F) + 1);
    const bool confirmed =
        programsOnly ? dialogs.askQuestion("Send Programs to DSS-1",
                                           "This will overwrite the 32 programs currently in your DSS-1 on MIDI channel "
                                               + channel + what,
                                           "OK", "Cancel", this)
                     : dialogs.askQuestion("Send System to DSS-1",
                                           "This will overwrite the System currently in your DSS-1 on MIDI channel "
                                               + channel + what,
                                           "OK", "Cancel", this);
    if (!confirmed)
        return;
    // Copied out here, on the message thread: the task's thread never touches the Disk.
    SystemImage image = session.disk().systemImageAt(static_cast<unsigned>(row));
    SendChoices choices;
    choices.programsOnly = programsOnly;
    choices.verify = properties->getBoolValue(SettingsKeys::verifyAfterSend, false);
    if (!properties->getBoolValue(SettingsKeys::backupBeforeSend, false)) {
        startSend(std::move(image), std::move(choices));
        return;
    }
    // First the backup: received on a task of its own, then kept in the Disk and saved here, on the
    // message thread; the Send starts only once it is in the Disk file.
    try {
        checkBackupCanBeKept(session);
    } catch (const std::exception& e) {
        dialogs.showError(toJuceString(std::string(e.what()) + "\n" + kBackupFailedLine));
        return;
    }
    auto pending = std::make_shared<SystemImage>(std::move(image));
    receiveTask = std::make_unique<ReceiveTask>(
        properties.get(), midiDrivers, [this, pending, choices](bool) { onBackupComplete(std::move(*pending), choices); },
        "Backing Up the DSS-1");
    receiveTask->launchThread();
}

void MainContentComponent::onBackupComplete(SystemImage image, SendChoices choices)
{
    const std::unique_ptr<ReceiveTask> task = std::move(receiveTask);
    if (!task->errorMessage.empty()) {
        dialogs.showError(toJuceString(task->errorMessage + "\n" + kBackupFailedLine));
        return;
    }
    if (!task->succeeded)
        return; // cancelled: nothing was sent
    try {
        choices.backupName = keepBackup(session, std::move(task->image), std::time(nullptr));
        // The backup is kept and saved outside the undo history, whose edits could no longer be
        // taken back past it.
        undo.clearUndoHistory();
    } catch (const std::exception& e) {
        dialogs.showError(toJuceString(std::string(e.what()) + "\n" + kBackupFailedLine));
        return;
    }
    refreshList();
    updateButtons();
    updateTitle();
    startSend(std::move(image), std::move(choices));
}

void MainContentComponent::startSend(SystemImage image, SendChoices choices)
{
    sendTask = std::make_unique<SendTask>(std::move(image), properties.get(), midiDrivers,
                                          [this](bool cancelled) { onSendComplete(cancelled); }, std::move(choices));
    sendTask->launchThread();
}

void MainContentComponent::receiveSystem()
{
    if (!session.isOpen())
        return;
    receiveTask = std::make_unique<ReceiveTask>(properties.get(), midiDrivers,
                                                [this](bool cancelled) { onReceiveComplete(cancelled); });
    receiveTask->launchThread();
}

void MainContentComponent::onSendComplete(bool)
{
    // Released when this step ends, whatever happens in it.
    const std::unique_ptr<SendTask> task = std::move(sendTask);
    if (!task->errorMessage.empty()) {
        dialogs.showError(displayText(task->errorMessage));
        return;
    }
    // A Send stopped after its first write says what the DSS-1 holds now.
    if (!task->note.empty())
        dialogs.showWarning("Send Cancelled", toJuceString(task->note));
    else if (task->succeeded)
        showStatus("Sent " + juce::String(task->choices.programsOnly ? "the programs of " : "") + "'"
                   + displayName(task->image.name) + "' to the DSS-1");
    refreshList();
    updateButtons();
}

void MainContentComponent::onReceiveComplete(bool)
{
    const std::unique_ptr<ReceiveTask> task = std::move(receiveTask);
    if (!task->errorMessage.empty()) {
        dialogs.showError(displayText(task->errorMessage));
        return;
    }
    if (task->succeeded && session.isOpen()) {
        try {
            // One edit like any other: Undo takes the System back out, earlier edits stay undoable.
            editDisk(DiskOperation::addReceived(session.disk(), std::move(task->image), std::nullopt),
                     [this] { afterSystemsMoved(); });
        } catch (const std::exception& e) {
            // A different multisound of the same name is already in the Disk; the Disk is unchanged.
            dialogs.showError(displayText(e.what()));
            updateButtons();
            return;
        }
        refreshList();
        if (systemListModel.getNumRows() == 1) {
            systemList.setWantsKeyboardFocus(true);
            systemList.selectRow(0);
        }
    }
    updateButtons();
    updateTitle();
}
