// SPDX-License-Identifier: GPL-3.0-or-later
// Send and Receive: the two commands and their completion steps on the message thread.
#include "MainContentComponent.h"

#include "JuceDialogs.h"
#include "Utf8.h"

#include "Disk.h"

void MainContentComponent::sendSystem()
{
    const int row = selectedRow();
    if (!session.isOpen() || row < 0)
        return;
    if (!dialogs.askQuestion("Send System to DSS-1",
                             "This will overwrite the System currently in your DSS-1. Are you sure you want to Send?",
                             "OK", "Cancel", this))
        return;
    // Copied out here, on the message thread: the task's thread never touches the Disk.
    SystemImage image = session.disk().systemImageAt(static_cast<unsigned>(row));
    sendTask = std::make_unique<SendTask>(std::move(image), properties.get(), midiDrivers,
                                          [this](bool cancelled) { onSendComplete(cancelled); });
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
            session.addReceived(std::move(task->image));
            undo.clearUndoHistory(); // the System windows' edits cannot be taken back past this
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
