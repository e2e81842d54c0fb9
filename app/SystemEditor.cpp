// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemEditor.h"

#include "Dialogs.h"
#include "DiskEditAction.h"
#include "Settings.h"
#include "Utf8.h"

#include "AudioFileReader.h"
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

// Judged by the extension alone, which JUCE compares without regard to case, so "PIANO.SF2" counts
// too. The contents are first read in importInstrument.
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
    // The two flags give the window a progress bar and a Cancel button; 10000 is how many
    // milliseconds the thread gets to stop by itself after Cancel.
    ImportTask(AudioImport& audioImport, std::string multisoundName, int sampleRate)
        : juce::ThreadWithProgressWindow("Importing Audio", true, true, 10000), import(audioImport),
          name(std::move(multisoundName)), rate(sampleRate)
    {
    }

    // Runs on the task's own thread, where an exception must not escape. Its text is kept in error
    // instead, and planAndAdd throws it again on the message thread once runThread has returned.
    void run() override
    {
        try {
            // The callback's return value is how Cancel reaches the build: false, once the thread
            // has been told to exit, asks it to stop.
            result = import.build(name, rate, [this](std::string text, std::uint32_t done, std::uint32_t total, bool) {
                // 50 of 200 shows as 0.25. A total of 0 shows a full bar rather than dividing by
                // zero.
                setProgress(total > 0 ? static_cast<double>(done) / total : 1.0);
                setStatusMessage(displayText(text));
                return !threadShouldExit();
            });
        } catch (const std::exception& e) {
            error = e.what();
        }
    }

    // Stays empty when the build threw. Both result and error are written by the thread and read
    // only after runThread has returned, so they need no lock.
    std::optional<Multisound> result;
    std::string error;

private:
    // The caller's object, not a copy: it must outlive the task, and the caller must leave it
    // alone while the thread runs.
    AudioImport& import;
    std::string name;
    int rate;
};

} // namespace

// Proposes what the file names have in common, cut down to what a multisound name can take:
// "Strings_1" and "Strings_2" share "Strings_", which becomes "Strings"; a lone "Grand Piano"
// becomes "Grand Pi".
std::string proposedMultisoundName(const juce::StringArray& fileStems)
{
    juce::String common = fileStems.isEmpty() ? juce::String() : fileStems[0];
    // Shortens the candidate from the end until each stem starts with it. The inner loop ends at
    // the latest with the empty text, with which any stem starts. The comparison is
    // case-sensitive.
    for (const auto& stem : fileStems)
        while (!stem.startsWith(common))
            common = common.dropLastCharacters(1);
    common = common.trimCharactersAtEnd(" _-.");
    // Nothing usable in common, as with "Kick" and "Snare": the first file's whole stem serves, so
    // the proposal is "Kick".
    if (common.isEmpty() && !fileStems.isEmpty())
        common = fileStems[0];
    std::string name;
    // Goes through the UTF-8 bytes, so a character outside ASCII falls out with all its bytes:
    // "Café 1" gives "Caf 1". The limit of 8 counts the characters kept, not those skipped.
    for (const auto c : common.toStdString())
        if (name.size() < 8 && c >= 0x20 && c <= 0x7E && c != '"' && c != '*' && c != '?')
            name.push_back(c);
    // Reached with an empty name when there are no stems or when no character of the chosen text
    // was allowed.
    return name.empty() ? "NEW" : name;
}

SystemEditor::SystemEditor(DiskSession& documentSession, juce::UndoManager& undo, Dialogs& dialogSeam,
                           juce::PropertySet& settingsStore)
    : session(documentSession), undoManager(undo), dialogs(dialogSeam), settings(settingsStore)
{
}

// The way edits made here reach the Disk. The operation is made inside the try, so one that cannot
// be made (make throws) and one that cannot be performed end alike: the error is shown, the result
// is false. Callers must therefore not report the failure again.
bool SystemEditor::apply(const std::function<DiskOperation()>& make)
{
    std::string error;
    try {
        const DiskOperation operation = make();
        // A transaction for each operation makes one undo take back exactly one edit; the
        // description becomes the transaction's name.
        undoManager.beginNewTransaction(toJuceString(operation.description));
        // The undo manager owns the action from here on and deletes it even when performing it
        // fails.
        if (undoManager.perform(new DiskEditAction(session.disk(), operation.change, changed, error)))
            return true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    dialogs.showError(displayText(error));
    return false;
}

// For a change that is already at hand. The lambda may capture by reference because the other
// apply calls it before returning.
bool SystemEditor::apply(const juce::String& description, DiskEdit::Change change)
{
    return apply([&] { return DiskOperation{description.toStdString(), change}; });
}

// Takes back the last transaction, that is one successful apply; false when there is nothing to
// undo.
bool SystemEditor::undo()
{
    return undoManager.undo();
}

// Repeats the edit undone last. A new edit after an undo discards what could have been redone, so
// this then returns false.
bool SystemEditor::redo()
{
    return undoManager.redo();
}

// Returns the new multisound's index in its System's list, or -1 when nothing was added, be it for
// a cancelled dialog, a refusal or an error. Errors have been shown by then, so the caller need
// not tell these cases apart. The work passes from choosing files through finding root keys to
// planAndAdd, with SoundFont and SFZ files branching off to importInstrument.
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
    // Remembered before anything is read, so the next dialog opens in this folder even when the
    // import fails or is cancelled. The trailing separator matches the form of the default
    // setting.
    settings.setValue(SettingsKeys::lastDirectory,
                      files.front().getParentDirectory().getFullPathName() + juce::File::getSeparatorString());
    // One instrument file among the chosen ones is enough to leave the path for plain audio: an
    // SFZ with two WAV files is refused, an SFZ alone goes on.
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
            // A root key stored in the file comes first and one in its name second; only a file
            // with neither is asked about.
            if (!AudioFileReader(paths.back()).rootKey() && !rootKeyFromFileName(fileStem(paths.back())))
                keyless.add(file.getFileName());
        }
        // The fallback key stays unset when each file names its own. Otherwise the one key typed
        // below serves all the files listed in the question.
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
            // Text that is no key comes back as an empty optional; the import then ends with a
            // message instead of asking again.
            options.fallbackRootKey = parseKey(ask.getTextEditorContents("key").trim().toStdString());
            if (!options.fallbackRootKey) {
                dialogs.showError("\"" + ask.getTextEditorContents("key") + "\" is no key: give 0 to 127 or a note "
                                  "name such as C4, F#2 or Bb3.");
                return -1;
            }
        }

        // Lives on this stack frame while planAndAdd and its import thread use it by reference.
        // That holds because planAndAdd returns only after the thread has ended.
        AudioImport import(session.disk(), ImportTarget(session.disk(), system, ""),
                           std::make_shared<MultisoundImport>(paths, options));
        return planAndAdd(import, proposedMultisoundName(stems));
    } catch (const std::exception& e) {
        dialogs.showError(toJuceString(e.what()));
        return -1;
    }
}

// Same result as importAudio. Failures in reading the file are shown here, those from planning
// onwards in planAndAdd, which lets no standard exception out; so each is shown once.
int SystemEditor::importInstrument(unsigned system, const juce::File& file)
{
    try {
        const std::string path = file.getFullPathName().toStdString();
        std::optional<Instrument> instrument;
        if (file.hasFileExtension("sfz")) {
            instrument = sfzInstrument(path);
        } else {
            const SoundFont font(path);
            // Must come before order.front() below, which needs at least one preset.
            if (font.presets.empty())
                throw std::runtime_error("The SoundFont " + shownName(path) + " holds no presets.");
            // Holds indices into font.presets in the order they are shown. The question is skipped
            // for a single preset.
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
                // Turns the place in the shown list back into an index of font.presets: with the
                // order {2, 0, 1}, item 1 means preset 0. The clamp turns -1 (nothing selected)
                // into the first item.
                preset = order[static_cast<std::size_t>(std::clamp(item, 0, static_cast<int>(order.size()) - 1))];
            }
            instrument = soundFontInstrument(font, preset);
        }
        auto decoded = std::make_shared<InstrumentImport>(std::move(*instrument));
        // Trailing blanks are cut so that the name field can be edited without deleting them
        // first; a name of blanks alone leaves the field empty.
        std::string proposal = multisoundNameFor(decoded->instrumentName());
        while (!proposal.empty() && proposal.back() == ' ')
            proposal.pop_back();
        AudioImport import(session.disk(), ImportTarget(session.disk(), system, ""), decoded);
        return planAndAdd(import, proposal);
    } catch (const std::exception& e) {
        dialogs.showError(toJuceString(e.what()));
        return -1;
    }
}

// The common end of both imports: plans the rates, asks for name and rate, builds the multisound
// on a thread and adds it as one undoable edit. The Disk is changed only by the apply near the
// end, so leaving at any earlier point needs no clean-up.
int SystemEditor::planAndAdd(AudioImport& import, const std::string& proposedName)
{
    try {
        const int best = import.rate(std::nullopt, std::nullopt); // refused when nothing fits
        const int enough = import.sufficientRate();
        const ImportPlan& plan = import.plan();
        const System& target = import.target().system();
        const std::size_t soundCount = import.soundCount();

        juce::String message = juce::String(static_cast<int>(soundCount))
                               + (soundCount == 1 ? " sound" : " sounds") + " into the System "
                               + displayName(target.name) + ". Words needed at each rate:\n\n"
                               + displayText(plan.text());
        const std::vector<std::string> notes = import.notes();
        for (const auto& note : notes)
            message += "\n" + displayName(note) + ".";
        // Building may add further notes. This count marks where the new ones start, so those
        // already shown in the question are not repeated: 2 here and 3 afterwards leaves just the
        // third.
        const std::size_t notesShown = notes.size();
        juce::AlertWindow confirm("Import Audio", message, juce::MessageBoxIconType::QuestionIcon);
        confirm.setDescription(message); // what a screen reader reads out
        confirm.addTextEditor("name", toJuceString(proposedName), "Name (8 characters):");
        juce::StringArray rates;
        // Kept in step with the combo box: entry i is the rate behind item i, with Auto at 0. A
        // rate that does not fit appears in the message's table but is not offered here.
        std::vector<int> rateOfItem;
        // The automatic rate falls short of the sufficient one only when space forces it down:
        // with 32000 sufficient and 24000 chosen, the label says "the highest that fits".
        rates.add("Auto: " + rateText(best)
                  + (best >= enough ? ", the lowest that keeps the sounds' bandwidth" : ", the highest that fits"));
        rateOfItem.push_back(best);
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
        // No selection (-1) is clamped to item 0, the automatic rate.
        const int rate = rateOfItem[static_cast<std::size_t>(std::clamp(item, 0, static_cast<int>(rateOfItem.size()) - 1))];
        import.checkName(name); // before the sounds are decoded

        ImportTask task(import, name, rate);
        // Blocks in the progress window's modal loop until the thread is done; false when the user
        // cancelled.
        const bool completed = task.runThread();
        // A build stopped by Cancel may report itself with this exact text, which is no failure to
        // show. Any other error goes to the catch below.
        if (!task.error.empty() && task.error != "Cancelled.")
            throw std::runtime_error(task.error);
        if (!completed || !task.result)
            return -1; // cancelled: nothing changed
        const Multisound multisound = std::move(*task.result);
        // The add runs within apply, so a refusal has already been shown when this returns -1.
        if (!apply([&] { return import.add(session.disk(), multisound); }))
            return -1;
        juce::String found; // what the import found in the samples themselves
        const std::vector<std::string> after = import.notes();
        for (std::size_t i = notesShown; i < after.size(); ++i)
            found += (found.isEmpty() ? "" : "\n") + toJuceString(after[i]) + ".";
        if (found.isNotEmpty())
            dialogs.showWarning("Import Audio", found);
        // The added multisound is taken to be the last in its list: with five entries now, the
        // result is 4. The row comes from the import, looked up in the Disk as it is after the
        // edit.
        return static_cast<int>(session.disk().systems[import.addedRow(session.disk())].multisoundList.size()) - 1;
    } catch (const std::exception& e) {
        dialogs.showError(displayText(e.what()));
        return -1;
    }
}

// True only when the copy was made; a cancelled question and an error both give false.
bool SystemEditor::copyToOtherSystem(unsigned system, const std::string& multisound)
{
    if (!session.isOpen())
        return false;
    const Disk& disk = session.disk();
    juce::StringArray choices;
    std::vector<unsigned> rows;
    // The source System is left out, so items and rows drift apart and rows keeps the link: with
    // three Systems and system 1 as the source, rows is {0, 2} and item 1 leads to row 2. The
    // labels count from 1.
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
    return apply([&] { return DiskOperation::copyMultisound(session.disk(), system, to, multisound); });
}

// Asks for no confirmation, as undo brings the multisound back. An operation that cannot be made
// is reported by apply.
bool SystemEditor::removeMultisound(unsigned system, const std::string& multisound)
{
    if (!session.isOpen())
        return false;
    return apply([&] { return DiskOperation::removeMultisound(session.disk(), system, multisound); });
}

// False means the program is unchanged, including when the choice is the multisound it already
// plays.
bool SystemEditor::chooseOscillator(unsigned system, unsigned program, int oscillator)
{
    // The indices are checked here because the code below uses them directly on the System's
    // arrays.
    if (!session.isOpen() || system >= session.disk().systems.size() || program >= System::kProgramCount
        || (oscillator != 1 && oscillator != 2))
        return false;
    const Disk& disk = session.disk();
    const System& target = disk.systems[system];
    juce::StringArray choices;
    // The System's own list comes first and the Disk's other multisounds after it. This order
    // matters: a program stores a position in the list, which can then be used directly as the
    // item to preselect.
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
    // With three multisounds in the list, a stored 2 selects the third, while a stored 7 points
    // past the end and gives -1, so nothing is preselected from the program.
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
    // Choosing the current multisound again stops here and leaves no empty step in the undo
    // history.
    if (item < 0 || static_cast<std::size_t>(item) >= names.size() || item == current)
        return false;
    const std::string name = names[static_cast<std::size_t>(item)];
    const Oscillators which = oscillator == 1 ? Oscillators::One : Oscillators::Two;
    // Passed by name, since a multisound from outside the list has no position in it yet.
    return apply([&] { return DiskOperation::assignMultisound(session.disk(), system, program, name, which); });
}
