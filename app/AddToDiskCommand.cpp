// SPDX-License-Identifier: GPL-3.0-or-later
// File > Add to Disk...: every System of Disk files, DSS-1 floppy sets and folders added to the
// open Disk, by the document layer's rules (what is shared, what renamed, which files a folder
// gives), with the whole report in one window.
#include "MainContentComponent.h"

#include "Settings.h"
#include "SystemWindows.h"
#include "Utf8.h"

#include "Disk.h"
#include "DiskAdd.h"
#include "DiskOperation.h"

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

namespace {

// Reading and adding behind a progress window with Cancel, on a thread of its own, into a working
// copy of the Disk: the message thread, waiting in the window's modal loop, paints the Disk it
// shows, which the thread never touches. A cancelled add changes nothing.
class AddTask : public juce::ThreadWithProgressWindow {
public:
    AddTask(const Disk& disk, std::string diskFile, std::vector<std::string> sourceFiles)
        : juce::ThreadWithProgressWindow("Adding to Disk", true, true, 10000), path(std::move(diskFile)),
          files(std::move(sourceFiles)), copy(workingCopy(disk))
    {
    }

    void run() override
    {
        outcome = addSources(
            *copy, path, files,
            [this](std::size_t i, std::size_t total, const std::string& file) {
                setProgress(static_cast<double>(i) / static_cast<double>(total));
                setStatusMessage("Adding " + displayName(juce::File(toJuceString(file)).getFileName()));
                return !threadShouldExit();
            },
            [this](const std::string& line) { warnings.push_back(line); });
    }

    std::string path;
    std::vector<std::string> files;
    std::shared_ptr<Disk> copy;
    AddOutcome outcome;
    std::vector<std::string> warnings;
};

} // namespace

void MainContentComponent::addSourcesToDisk(const juce::StringArray& sources)
{
    if (!session.isOpen())
        session.newDisk();
    std::vector<std::string> paths;
    for (const auto& source : sources)
        paths.push_back(source.toStdString());
    const std::vector<std::string> files = addSourceFiles(paths, session.path());
    AddTask task(session.disk(), session.path(), files);
    if (!task.runThread() || task.outcome.cancelled)
        return; // cancelled: the Disk stays as it was
    const AddOutcome& outcome = task.outcome;
    const std::vector<std::string>& warnings = task.warnings;
    if (outcome.systems > 0)
        editDisk(DiskOperation::addedInCopy(session.disk(), task.copy), [this] { afterSystemsMoved(); });
    else
        afterEdit();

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
