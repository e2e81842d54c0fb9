// SPDX-License-Identifier: GPL-3.0-or-later
// The Export menu's commands: the selected System as a ZIP file of WAV, SoundFont 2 or SFZ files, or
// every System as one ZIP file each in a folder.
#include "MainContentComponent.h"

#include "Settings.h"
#include "Utf8.h"

#include "Disk.h"
#include "ExportAll.h"

#include <algorithm>

namespace {

// Exports a Disk's Systems to ZIP files. Three thin commands pass a dialog title and a format to
// one shared routine, which checks the selected row, asks for a path, exports and reports; a
// fourth command asks for a format and a folder, then gives the whole session to exportAllSystems.
// Both routines hold a guard object that shows the wait cursor for the length of the try block, so
// the cursor is hidden again before an error or result dialog opens, also when the export throws.
struct WaitCursor {
    WaitCursor() { juce::MouseCursor::showWaitCursor(); }
    ~WaitCursor() { juce::MouseCursor::hideWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void MainContentComponent::exportWaveFiles()
{
    exportSelectedSystem("Choose a ZIP file to save Sounds as Wave files...", ExportFormat::wave);
}

void MainContentComponent::exportSoundFonts()
{
    exportSelectedSystem("Choose a ZIP file to save Multisounds as Soundfonts...", ExportFormat::soundFont);
}

void MainContentComponent::exportSfzFiles()
{
    exportSelectedSystem("Choose a ZIP file to save Multisounds as SFZ files...", ExportFormat::sfz);
}

void MainContentComponent::exportSelectedSystem(const juce::String& title, ExportFormat format)
{
    const int row = selectedRow();
    // The casts of row to unsigned further down rely on this check.
    if (!session.isOpen() || row < 0 || static_cast<std::size_t>(row) >= session.disk().systems.size())
        return;

    // "lastdirectory" ends in a path separator; an export does not change it.
    const juce::String proposal = properties->getValue(SettingsKeys::lastDirectory) + toJuceString(session.disk().name) + ".zip";
    // An absolute proposal replaces the working directory, which counts only when the stored
    // folder is empty or relative. The final false asks for JUCE's own file browser, not the
    // system's.
    const auto chosen = dialogs.chooseFileToSave(
        title, juce::File::getCurrentWorkingDirectory().getChildFile(proposal), "*.zip", false);
    if (!chosen)
        return;
    const OutputPath output = withExtension(chosen->getFullPathName().toStdString(), ".zip");
    const juce::String zipPath = toJuceString(output.path);
    // The dialog asked about overwriting the name as typed. If "songs" became "songs.zip", that is
    // another file, so it needs its own question.
    if (output.appended) {
        if (!confirmOverwriteOfAppended(juce::File(zipPath)))
            return;
    }

    // Declared outside the try block because the reports below still read it.
    ExportResult result;
    try {
        // The export runs here, on the message thread; the window does not respond until it ends.
        const WaitCursor waitCursor;
        result = session.exportRow(static_cast<unsigned>(row), format, zipPath.toStdString());
    } catch (const std::exception& e) {
        dialogs.showError(displayText(e.what()));
        return;
    }
    // The archive is in place; what could not be tidied away afterwards is said, not hidden.
    if (!result.warnings.empty()) {
        juce::String text;
        for (const auto& warning : result.warnings)
            text << displayName(warning) << "\n";
        dialogs.showInfo("Export finished", text.trimEnd());
    }
    // Zero entries means that no file was written, so the user gets a dialog instead of a status
    // line naming a file.
    if (result.entries > 0)
        showStatus("Exported " + juce::String(result.entries) + (result.entries == 1 ? " file to " : " files to ")
                   + displayName(juce::File(zipPath).getFileName().toStdString()));
    else
        dialogs.showInfo("Nothing to export", "The System " + displayName(session.disk().systemName(static_cast<unsigned>(row))) +
                                                  " holds no multisounds, so there is nothing to export. No file "
                                                  "was written.");
}

void MainContentComponent::exportEverySystem()
{
    if (!session.isOpen() || session.disk().systems.empty())
        return;
    juce::AlertWindow ask("Export All Systems", "Every System of the Disk becomes a ZIP file of its own, named after the "
                          "System, in the folder you choose next. ZIP files of those names already there are replaced.",
                          juce::MessageBoxIconType::QuestionIcon);
    ask.addComboBox("format", {"Wave files", "Soundfonts", "SFZ files"}, "Format:");
    ask.getComboBoxComponent("format")->setSelectedItemIndex(0, juce::dontSendNotification);
    ask.addButton("Choose Folder...", 1, juce::KeyPress(juce::KeyPress::returnKey));
    ask.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // The button values come back from the dialog: 1 goes on, 0 is Cancel.
    if (dialogs.runCustom(ask) != 1)
        return;
    // The order must match the items of the combo box above, since the selected index picks the
    // format here.
    const ExportFormat formats[] = {ExportFormat::wave, ExportFormat::soundFont, ExportFormat::sfz};
    // The index is -1 when nothing is selected; this makes it 0, and the std::min below keeps it
    // within the three formats.
    const int item = std::max(0, ask.getComboBoxComponent("format")->getSelectedItemIndex());
    const auto folder = dialogs.chooseFolder("Choose a folder for the ZIP files of every System...",
                                             juce::File(properties->getValue(SettingsKeys::lastDirectory)));
    if (!folder)
        return;

    ExportAllResult result;
    try {
        // As the single exports: on the message thread, the window waiting until it ends.
        const WaitCursor waitCursor;
        result = exportAllSystems(session, folder->getFullPathName().toStdString(), formats[std::min(item, 2)]);
    } catch (const std::exception& e) {
        dialogs.showError(displayText(e.what()));
        return;
    }
    // Unlike the single export, the count and the warnings share one dialog, with one line for
    // each warning.
    juce::String text;
    text << static_cast<int>(result.written.size()) << (result.written.size() == 1 ? " ZIP file was" : " ZIP files were")
         << " written into " << displayName(folder->getFullPathName()) << ".";
    for (const auto& warning : result.warnings)
        text << "\n" << displayName(warning);
    dialogs.showInfo("Export finished", text);
}
