// SPDX-License-Identifier: GPL-3.0-or-later
// The Export menu's commands: the selected System as a ZIP file of WAV, SoundFont 2 or SFZ files.
#include "MainContentComponent.h"

#include "Settings.h"
#include "Utf8.h"

#include "Disk.h"

namespace {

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
    if (!session.isOpen() || row < 0 || static_cast<std::size_t>(row) >= session.disk().systems.size())
        return;

    // "lastdirectory" ends in a path separator; an export does not change it.
    const juce::String proposal = properties->getValue(SettingsKeys::lastDirectory) + toJuceString(session.disk().name) + ".zip";
    const auto chosen = dialogs.chooseFileToSave(
        title, juce::File::getCurrentWorkingDirectory().getChildFile(proposal), "*.zip", false);
    if (!chosen)
        return;
    juce::String zipPath = chosen->getFullPathName();
    if (!zipPath.endsWith(".zip")) {
        zipPath += ".zip";
        if (!confirmOverwriteOfAppended(juce::File(zipPath)))
            return;
    }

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
    if (result.entries > 0)
        showStatus("Exported " + juce::String(result.entries) + (result.entries == 1 ? " file to " : " files to ")
                   + displayName(juce::File(zipPath).getFileName().toStdString()));
    else
        dialogs.showInfo("Nothing to export", "The System " + displayName(session.disk().systemName(static_cast<unsigned>(row))) +
                                                  " holds no multisounds, so there is nothing to export. No file "
                                                  "was written.");
}
