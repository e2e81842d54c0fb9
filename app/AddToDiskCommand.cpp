// SPDX-License-Identifier: GPL-3.0-or-later
// File > Add to Disk...: every System of Disk files, DSS-1 floppy sets and folders added to the
// open Disk, by the document layer's rules (what is shared, what renamed, which files a folder
// gives), with the whole report in one window.
#include "MainContentComponent.h"

#include "Settings.h"
#include "SystemWindows.h"
#include "Utf8.h"

#include "DiskAdd.h"

void MainContentComponent::addToDisk()
{
    const juce::File folder(properties->getValue(SettingsKeys::lastDirectory));
    const std::vector<juce::File> chosen = dialogs.chooseFilesToOpen(
        "Choose Disk files, DSS-1 floppy system files or folders to add...", folder, "*.dssdsk;*.ds1", true);
    if (chosen.empty())
        return;
    juce::StringArray sources;
    for (const auto& file : chosen)
        sources.add(file.getFullPathName());
    addSourcesToDisk(sources);
}

void MainContentComponent::addSourcesToDisk(const juce::StringArray& sources)
{
    if (!session.isOpen())
        session.newDisk();
    std::vector<std::string> paths;
    for (const auto& source : sources)
        paths.push_back(source.toStdString());
    const std::vector<std::string> files = addSourceFiles(paths, session.path());
    std::vector<std::string> warnings;
    const AddOutcome outcome = addSources(session.disk(), session.path(), files, {},
                                          [&warnings](const std::string& line) { warnings.push_back(line); });
    if (outcome.systems > 0)
        undo.clearUndoHistory(); // the System windows' edits cannot be taken back past this
    windows->refresh(session.disk());
    refreshList();
    updateButtons();
    updateTitle();

    juce::String message = "Added " + juce::String(outcome.systems) + (outcome.systems == 1 ? " System" : " Systems")
                           + " from " + juce::String(outcome.sources) + (outcome.sources == 1 ? " file" : " files")
                           + " to the Disk.";
    if (files.empty())
        message = "No Disk file or DSS-1 floppy system file was found there.";
    if (!warnings.empty())
        message += "\n";
    for (const auto& line : warnings)
        message += "\n" + displayName(line);
    if (warnings.empty() && !files.empty())
        dialogs.showInfo("Add to Disk", message);
    else
        dialogs.showWarning("Add to Disk", message);
}
