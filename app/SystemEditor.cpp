// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemEditor.h"

#include "Dialogs.h"
#include "DiskEditAction.h"
#include "Settings.h"
#include "Utf8.h"

#include "AudioFileReader.h"
#include "DiskComposition.h"
#include "DiskSession.h"
#include "ImportTarget.h"
#include "KeyLayout.h"
#include "KeyNames.h"
#include "InstrumentImport.h"
#include "MultisoundImport.h"
#include "MultisoundName.h"
#include "ShownText.h"
#include "SfzReader.h"
#include "SoundFontInstrument.h"
#include "SystemLimits.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

DiskEdit::Change keepingPool(std::function<void(Disk&)> change)
{
    return [change = std::move(change)](Disk& disk) {
        change(disk);
        return std::vector<std::unique_ptr<Multisound>>{};
    };
}

bool isInstrumentFile(const juce::File& file)
{
    return file.hasFileExtension("sf2") || file.hasFileExtension("sfz");
}

juce::String rateText(int rate)
{
    return juce::String(rate) + " Hz";
}

// Decoding, resampling and quantising the sounds on a thread of their own behind a progress
// window with Cancel; the message thread waits in the window's modal loop and touches nothing the
// thread uses.
class ImportTask : public juce::ThreadWithProgressWindow {
public:
    ImportTask(const SystemEditor::BuildMultisound& buildIt, std::string multisoundName, int sampleRate, std::uint8_t listPosition)
        : juce::ThreadWithProgressWindow("Importing Audio", true, true, 10000), build(buildIt),
          name(std::move(multisoundName)), rate(sampleRate), number(listPosition)
    {
    }

    void run() override
    {
        try {
            result = build(name, rate, number, [this](std::string text, std::uint32_t done, std::uint32_t total, bool) {
                setProgress(total > 0 ? static_cast<double>(done) / total : 1.0);
                setStatusMessage(displayText(text));
                return !threadShouldExit();
            });
        } catch (const std::exception& e) {
            error = e.what();
        }
    }

    std::optional<Multisound> result;
    std::string error;

private:
    const SystemEditor::BuildMultisound& build;
    std::string name;
    int rate;
    std::uint8_t number;
};

} // namespace

std::string proposedMultisoundName(const juce::StringArray& fileStems)
{
    juce::String common = fileStems.isEmpty() ? juce::String() : fileStems[0];
    for (const auto& stem : fileStems)
        while (!stem.startsWith(common))
            common = common.dropLastCharacters(1);
    common = common.trimCharactersAtEnd(" _-.");
    if (common.isEmpty() && !fileStems.isEmpty())
        common = fileStems[0];
    std::string name;
    for (const auto c : common.toStdString())
        if (name.size() < 8 && c >= 0x20 && c <= 0x7E && c != '"' && c != '*' && c != '?')
            name.push_back(c);
    return name.empty() ? "NEW" : name;
}

SystemEditor::SystemEditor(DiskSession& documentSession, juce::UndoManager& undo, Dialogs& dialogSeam,
                           juce::PropertySet& settingsStore)
    : session(documentSession), undoManager(undo), dialogs(dialogSeam), settings(settingsStore)
{
}

bool SystemEditor::apply(const juce::String& description, DiskEdit::Change change)
{
    std::string error;
    undoManager.beginNewTransaction(description);
    if (!undoManager.perform(new DiskEditAction(session.disk(), std::move(change), changed, error))) {
        dialogs.showError(displayText(error));
        return false;
    }
    return true;
}

bool SystemEditor::undo()
{
    return undoManager.undo();
}

bool SystemEditor::redo()
{
    return undoManager.redo();
}

int SystemEditor::importAudio(unsigned system)
{
    if (!session.isOpen() || system >= session.disk().systems.size())
        return -1;
    try {
        // A full System refuses the import before any file is chosen, read or decoded.
        const ImportTarget target(session.disk(), system, "");
    } catch (const std::exception& e) {
        dialogs.showError(displayText(e.what()));
        return -1;
    }
    const juce::File folder(settings.getValue(SettingsKeys::lastDirectory));
    const std::vector<juce::File> files = dialogs.chooseFilesToOpen(
        "Choose audio files, one sound each, or a SoundFont or SFZ file...", folder,
        "*.wav;*.aif;*.aiff;*.flac;*.sf2;*.sfz");
    if (files.empty())
        return -1;
    settings.setValue(SettingsKeys::lastDirectory,
                      files.front().getParentDirectory().getFullPathName() + juce::File::getSeparatorString());
    if (std::any_of(files.begin(), files.end(), isInstrumentFile)) {
        if (files.size() != 1) {
            dialogs.showError("A SoundFont or SFZ file makes a multisound of its own: choose it alone, without other "
                              "files.");
            return -1;
        }
        return importInstrument(system, files.front());
    }

    try {
        std::vector<std::string> paths;
        juce::StringArray stems, keyless;
        for (const auto& file : files) {
            paths.push_back(file.getFullPathName().toStdString());
            stems.add(file.getFileNameWithoutExtension());
            if (!AudioFileReader(paths.back()).rootKey() && !rootKeyFromFileName(fileStem(paths.back())))
                keyless.add(file.getFileName());
        }
        MultisoundImport::Options options;
        if (!keyless.isEmpty()) {
            juce::AlertWindow ask("Root Key",
                                  "These files name no root key (the key at which they play as recorded):\n"
                                      + keyless.joinIntoString(", ") + "\n\nPlay them from the key:",
                                  juce::MessageBoxIconType::QuestionIcon);
            ask.addTextEditor("key", "C4", "Root key (60, C4, F#2, Bb3):");
            ask.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
            ask.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
            if (dialogs.runCustom(ask) != 1)
                return -1;
            options.fallbackRootKey = parseKey(ask.getTextEditorContents("key").trim().toStdString());
            if (!options.fallbackRootKey) {
                dialogs.showError("\"" + ask.getTextEditorContents("key") + "\" is no key: give 0 to 127 or a note "
                                  "name such as C4, F#2 or Bb3.");
                return -1;
            }
        }

        auto import = std::make_shared<MultisoundImport>(paths, options);
        return planAndAdd(system, import->soundCount(), [import] { return import->notes(); }, import->wordsAtEachRate(),
                          import->sufficientRate(), proposedMultisoundName(stems),
                          [import](const std::string& name, int rate, std::uint8_t number, const ProgressCallback& progress) {
                              return import->build(name, rate, number, progress);
                          });
    } catch (const std::exception& e) {
        dialogs.showError(toJuceString(e.what()));
        return -1;
    }
}

int SystemEditor::importInstrument(unsigned system, const juce::File& file)
{
    try {
        const std::string path = file.getFullPathName().toStdString();
        std::optional<Instrument> instrument;
        if (file.hasFileExtension("sfz")) {
            instrument = sfzInstrument(path);
        } else {
            const SoundFont font(path);
            if (font.presets.empty())
                throw std::runtime_error("The SoundFont " + shownName(path) + " holds no presets.");
            const std::vector<std::size_t> order = presetsInOrder(font);
            std::size_t preset = order.front();
            if (order.size() > 1) {
                juce::AlertWindow ask("SoundFont Preset",
                                      "The SoundFont " + displayName(file.getFileName()) + " holds " + juce::String(order.size())
                                          + " presets. Make the multisound of the preset:",
                                      juce::MessageBoxIconType::QuestionIcon);
                juce::StringArray names;
                for (const std::size_t i : order)
                    names.add(juce::String(font.presets[i].preset) + " (bank " + juce::String(font.presets[i].bank)
                              + "): " + displayName(font.presets[i].name));
                ask.addComboBox("preset", names, "Preset:");
                ask.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
                ask.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
                if (dialogs.runCustom(ask) != 1)
                    return -1;
                const int item = ask.getComboBoxComponent("preset")->getSelectedItemIndex();
                preset = order[static_cast<std::size_t>(std::clamp(item, 0, static_cast<int>(order.size()) - 1))];
            }
            instrument = soundFontInstrument(font, preset);
        }
        auto import = std::make_shared<InstrumentImport>(std::move(*instrument));
        std::string proposal = multisoundNameFor(import->instrumentName());
        while (!proposal.empty() && proposal.back() == ' ')
            proposal.pop_back();
        return planAndAdd(system, import->soundCount(), [import] { return import->notes(); }, import->wordsAtEachRate(),
                          import->sufficientRate(), proposal,
                          [import](const std::string& name, int rate, std::uint8_t number, const ProgressCallback& progress) {
                              return import->build(name, rate, number, progress);
                          });
    } catch (const std::exception& e) {
        dialogs.showError(toJuceString(e.what()));
        return -1;
    }
}

int SystemEditor::planAndAdd(unsigned system, std::size_t soundCount, const ImportNotes& importNotes,
                             const std::vector<RateNeed>& needs, int enough, const std::string& proposedName,
                             const BuildMultisound& build)
{
    try {
        const ImportTarget into(session.disk(), system, "");
        const System& target = into.system();
        const ImportPlan plan{needs, into.wordsFree(session.disk())};
        const std::optional<int> best = plan.choose(std::nullopt, enough);
        if (!best) {
            dialogs.showError("The new multisound does not fit into the System " + displayName(target.name)
                              + " at any rate:\n" + displayText(plan.text()));
            return -1;
        }

        juce::String message = juce::String(static_cast<int>(soundCount))
                               + (soundCount == 1 ? " sound" : " sounds") + " into the System "
                               + displayName(target.name) + ". Words needed at each rate:\n\n"
                               + displayText(plan.text());
        const std::vector<std::string> notes = importNotes();
        for (const auto& note : notes)
            message += "\n" + displayName(note) + ".";
        const std::size_t notesShown = notes.size();
        juce::AlertWindow confirm("Import Audio", message, juce::MessageBoxIconType::QuestionIcon);
        confirm.setDescription(message); // what a screen reader reads out
        confirm.addTextEditor("name", toJuceString(proposedName), "Name (8 characters):");
        juce::StringArray rates;
        std::vector<int> rateOfItem;
        rates.add("Auto: " + rateText(*best)
                  + (*best >= enough ? ", the lowest that keeps the sounds' bandwidth" : ", the highest that fits"));
        rateOfItem.push_back(*best);
        for (const auto& need : plan.needs)
            if (plan.fitsAt(need.rate)) {
                rates.add(rateText(need.rate));
                rateOfItem.push_back(need.rate);
            }
        confirm.addComboBox("rate", rates, "Sampling rate:");
        confirm.addButton("Import", 1, juce::KeyPress(juce::KeyPress::returnKey));
        confirm.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
        if (dialogs.runCustom(confirm) != 1)
            return -1;
        const std::string name = newMultisoundName(confirm.getTextEditorContents("name").toStdString());
        const int item = confirm.getComboBoxComponent("rate")->getSelectedItemIndex();
        const int rate = rateOfItem[static_cast<std::size_t>(std::clamp(item, 0, static_cast<int>(rateOfItem.size()) - 1))];
        into.checkName(name); // before the sounds are decoded

        ImportTask task(build, name, rate, into.nextNumber());
        const bool completed = task.runThread();
        if (!task.error.empty() && task.error != "Cancelled.")
            throw std::runtime_error(task.error);
        if (!completed || !task.result)
            return -1; // cancelled: nothing changed
        const Multisound multisound = std::move(*task.result);
        if (!apply("Import Audio", keepingPool([into, multisound](Disk& disk) { into.add(disk, multisound); })))
            return -1;
        juce::String found; // what the import found in the samples themselves
        const std::vector<std::string> after = importNotes();
        for (std::size_t i = notesShown; i < after.size(); ++i)
            found += (found.isEmpty() ? "" : "\n") + toJuceString(after[i]) + ".";
        if (found.isNotEmpty())
            dialogs.showWarning("Import Audio", found);
        return static_cast<int>(session.disk().systems[system].multisoundList.size()) - 1;
    } catch (const std::exception& e) {
        dialogs.showError(displayText(e.what()));
        return -1;
    }
}

bool SystemEditor::copyToOtherSystem(unsigned system, const std::string& multisound)
{
    if (!session.isOpen())
        return false;
    const Disk& disk = session.disk();
    juce::StringArray choices;
    std::vector<unsigned> rows;
    for (unsigned i = 0; i < disk.systems.size(); ++i)
        if (i != system) {
            choices.add(juce::String(i + 1) + ": " + displayName(disk.systems[i].name));
            rows.push_back(i);
        }
    if (rows.empty()) {
        dialogs.showError("The Disk has no other System to copy the multisound to.");
        return false;
    }
    juce::AlertWindow ask("Copy to System",
                          "Add the multisound " + displayName(multisound).trimEnd()
                              + " to the multisound list of the System:",
                          juce::MessageBoxIconType::QuestionIcon);
    ask.addComboBox("system", choices, "System:");
    ask.addButton("Copy", 1, juce::KeyPress(juce::KeyPress::returnKey));
    ask.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    if (dialogs.runCustom(ask) != 1)
        return false;
    const int item = ask.getComboBoxComponent("system")->getSelectedItemIndex();
    if (item < 0 || static_cast<std::size_t>(item) >= rows.size())
        return false;
    const unsigned to = rows[static_cast<std::size_t>(item)];
    return apply("Copy to System", keepingPool([system, to, multisound](Disk& d) { copyMultisound(d, system, to, multisound); }));
}

bool SystemEditor::removeMultisound(unsigned system, const std::string& multisound)
{
    if (!session.isOpen())
        return false;
    return apply("Remove Multisound",
                 [system, multisound](Disk& d) { return ::removeMultisound(d, system, multisound); });
}

bool SystemEditor::chooseOscillator(unsigned system, unsigned program, int oscillator)
{
    if (!session.isOpen() || system >= session.disk().systems.size() || program >= System::kProgramCount
        || (oscillator != 1 && oscillator != 2))
        return false;
    const Disk& disk = session.disk();
    const System& target = disk.systems[system];
    juce::StringArray choices;
    std::vector<std::string> names = target.multisoundNames();
    for (const auto& name : names)
        choices.add(displayName(name).trimEnd());
    for (const auto& pooled : disk.multisounds)
        if (!target.usesMultisound(pooled->name())) {
            names.push_back(pooled->name());
            choices.add(displayName(pooled->name()).trimEnd() + " (joins the list)");
        }
    if (names.empty()) {
        dialogs.showError("The Disk holds no multisound to play: import audio or receive a System first.");
        return false;
    }
    const Program& p = target.programs[program];
    const std::size_t byte = oscillator == 1 ? Program::kMultisound1 : Program::kMultisound2;
    const int current = byte < p.params.size() && p.params[byte] < target.multisoundList.size() ? p.params[byte] : -1;

    juce::AlertWindow ask("Choose Multisound",
                          "Oscillator " + juce::String(oscillator) + " of program " + juce::String(program + 1) + " ("
                              + displayName(p.name).trimEnd() + ") plays:",
                          juce::MessageBoxIconType::QuestionIcon);
    ask.addComboBox("multisound", choices, "Multisound:");
    if (current >= 0)
        ask.getComboBoxComponent("multisound")->setSelectedItemIndex(current, juce::dontSendNotification);
    ask.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    ask.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    if (dialogs.runCustom(ask) != 1)
        return false;
    const int item = ask.getComboBoxComponent("multisound")->getSelectedItemIndex();
    if (item < 0 || static_cast<std::size_t>(item) >= names.size() || item == current)
        return false;
    const std::string name = names[static_cast<std::size_t>(item)];
    const Oscillators which = oscillator == 1 ? Oscillators::One : Oscillators::Two;
    return apply("Choose Multisound",
                 keepingPool([system, program, name, which](Disk& d) { assignMultisound(d, system, program, name, which); }));
}
