// SPDX-License-Identifier: GPL-3.0-or-later
// The System window's edits against the real main window: Import Audio (with its plan and the
// rate that fits), Copy to System, Remove and a program's oscillators; each marks the Disk
// modified, shows in the window at once, is undone and redone with Ctrl+Z and Ctrl+Shift+Z, and a
// new multisound is heard at once and sent with the main window's Send.
#include "AppTestSupport.h"
#include "AudioFixtures.h"
#include "CommandTable.h"
#include "Measure.h"
#include "SystemEditor.h"
#include "SystemViewComponent.h"
#include "SystemWindows.h"

#include "DiskComposition.h"
#include "SyntheticSystem.h"

#include <sstream>

namespace {

class SystemEditTest : public AppTest {
protected:
    // A Disk of two demo Systems, "One" and "Two", opened, with One's window shown.
    SystemViewComponent& openWithWindow()
    {
        open(writeDiskFile("edit.dssdsk", {"One", "Two"}));
        list().selectRow(0);
        content->perform(juce::ApplicationCommandTarget::InvocationInfo(CommandIDs::showSystem));
        EXPECT_EQ(content->systemWindows().count(), 1u);
        return content->systemWindows().windowAt(0)->view();
    }
    // Two tones named by their keys, a tenth of a second each at 44.1 kHz.
    std::vector<juce::File> tones()
    {
        WavSpec spec;
        spec.samples = sineSamples(441, 44100, 4410);
        writeWav(dir.getChildFile("Organ A4.wav").getFullPathName().toStdString(), spec);
        spec.samples = sineSamples(220.5, 44100, 4410);
        writeWav(dir.getChildFile("Organ A3.wav").getFullPathName().toStdString(), spec);
        return {dir.getChildFile("Organ A4.wav"), dir.getChildFile("Organ A3.wav")};
    }
    static bool press(SystemViewComponent& view, bool shift)
    {
        const int modifiers = juce::ModifierKeys::commandModifier | (shift ? juce::ModifierKeys::shiftModifier : 0);
        return view.keyPressed(juce::KeyPress('z', modifiers, 0));
    }
    std::vector<std::string> listOf(unsigned system) const { return disk().systems[system].multisoundNames(); }

    const std::vector<std::string> demoList{"SAWPAD  ", "PLUCK   ", "SINEBASS", "NOISEHAT", "FM BELL "};
};

} // namespace

TEST_F(SystemEditTest, ImportAudioShowsThePlanAddsTheMultisoundHeardAtOnceAndUndoes)
{
    SystemViewComponent& view = openWithWindow();
    const std::size_t poolBefore = disk().multisounds.size();
    dialogs.fileLists.push_back(tones());
    juce::String shownMessage;
    juce::StringArray rates;
    dialogs.customAnswers.push_back([&](juce::AlertWindow& window) {
        shownMessage = window.getDescription();
        auto* combo = window.getComboBoxComponent("rate");
        for (int i = 0; i < combo->getNumItems(); ++i)
            rates.add(combo->getItemText(i));
        window.getTextEditor("name")->setText("ORGAN");
        return 1;
    });
    click(view.importButton);

    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(dialogs.customTitles.back(), "Import Audio");
    EXPECT_TRUE(shownMessage.contains("2 sounds into the System One. Words needed at each rate:")) << shownMessage;
    EXPECT_TRUE(shownMessage.contains("48000 Hz:    9600 words needed")) << shownMessage;
    EXPECT_EQ(rates[0], "Auto: 16000 Hz, the lowest that keeps the sounds' bandwidth") << "tones below 1 kHz";
    EXPECT_EQ(rates.size(), 5);

    std::vector<std::string> withOrgan = demoList;
    withOrgan.push_back("ORGAN   ");
    EXPECT_EQ(listOf(0), withOrgan);
    EXPECT_EQ(disk().multisounds.size(), poolBefore + 1);
    EXPECT_TRUE(disk().modified);
    EXPECT_TRUE(content->documentTitle().endsWith(" *"));
    // The window shows it, selected, and plays it.
    EXPECT_EQ(view.multisounds.rows().size(), 6u);
    EXPECT_EQ(view.selectedMultisound(), 5);
    EXPECT_EQ(view.sounds.rows().size(), 2u);
    view.keyDown(69);
    EXPECT_GT(rmsDb(audio.render(), 0, 4410), -20.0);
    view.keyUp(69);

    // Ctrl+Z in the System window takes it back, Ctrl+Shift+Z makes it again.
    EXPECT_TRUE(press(view, false));
    EXPECT_EQ(listOf(0), demoList);
    EXPECT_EQ(disk().multisounds.size(), poolBefore);
    EXPECT_EQ(view.multisounds.rows().size(), 5u);
    EXPECT_TRUE(press(view, true));
    EXPECT_EQ(listOf(0), withOrgan);
    EXPECT_EQ(view.multisounds.rows().size(), 6u);

    // The main window's Send takes it to the instrument.
    useEmulator();
    dialogs.answers = {true};
    click(button("sendButton"));
    waitForTransfer();
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(emulator->multisoundList().back().name, "ORGAN   ");
}

namespace {

// The export's SoundFont of the multisound with a second preset "SECOND" (bank 0, preset 1) that
// plays nothing, so that the file has two presets to choose from.
std::string twoPresetSoundFont(const Multisound& multisound)
{
    std::ostringstream out;
    multisound.writeSoundFont(out);
    std::string bytes = out.str();
    const auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8)
                                          | (static_cast<std::uint8_t>(bytes[at + 2]) << 16)
                                          | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24));
    };
    const auto grow = [&](std::size_t at) {
        const std::uint32_t size = le32(at) + 38;
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
    };
    const std::size_t phdr = bytes.find("phdr");
    const std::size_t pdta = bytes.find("pdta");
    std::string second(38, '\0');
    second.replace(0, 6, "SECOND");
    second[20] = 1; // preset 1
    second[24] = 1; // its bags start where the closing record's do: none
    const std::size_t eop = phdr + 8 + le32(phdr + 4) - 38;
    bytes.insert(eop, second);
    grow(phdr + 4);
    grow(pdta - 4);
    grow(4);
    return bytes;
}

} // namespace

TEST_F(SystemEditTest, ImportOfASoundFontAsksForThePresetAndAnSfzFileImportsAlone)
{
    SystemViewComponent& view = openWithWindow();
    const Multisound strings = makeMultisound("STRINGS1", {{300, 47, 36, 0, 300, 0x01, 64, 64},
                                                           {400, 127, 60, 200, 200, 0x01, 64, 48}});
    const juce::File font = dir.getChildFile("Strings.sf2");
    writeBytes(font.getFullPathName().toStdString(), twoPresetSoundFont(strings));

    juce::StringArray presets;
    dialogs.fileLists.push_back({font});
    dialogs.customAnswers.push_back([&](juce::AlertWindow& window) {
        auto* combo = window.getComboBoxComponent("preset");
        for (int i = 0; i < combo->getNumItems(); ++i)
            presets.add(combo->getItemText(i));
        combo->setSelectedItemIndex(0);
        return 1;
    });
    juce::String proposed;
    dialogs.customAnswers.push_back([&](juce::AlertWindow& window) {
        proposed = window.getTextEditor("name")->getText();
        window.getComboBoxComponent("rate")->setSelectedItemIndex(3); // 24000 Hz, its own rate
        return 1;
    });
    click(view.importButton);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(dialogs.customTitles[0], "SoundFont Preset");
    EXPECT_EQ(presets, (juce::StringArray{"0 (bank 0): STRINGS1", "1 (bank 0): SECOND"}));
    EXPECT_EQ(proposed, "STRINGS1");
    const Multisound* imported = disk().findMultisound("STRINGS1");
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->pcmData(), strings.pcmData()) << "at its own rate, word for word";
    EXPECT_EQ(imported->params[17 + 36], 127);
    EXPECT_EQ(imported->params[17 + 36 + 4], 48);
    EXPECT_EQ(listOf(0).back(), "STRINGS1");

    // An SFZ file of two regions, named by its file, beside a WAV file: refused together, imported alone.
    WavSpec spec;
    spec.rate = 32000;
    spec.samples = sineSamples(400, 32000, 3200);
    writeWav(dir.getChildFile("tone.wav").getFullPathName().toStdString(), spec);
    const juce::File sfz = dir.getChildFile("Soft Pad.sfz");
    writeBytes(sfz.getFullPathName().toStdString(), "<region> sample=tone.wav hikey=59 pitch_keycenter=c3 cutoff=100\n"
                                                     "<region> sample=tone.wav lokey=60 pitch_keycenter=c5\n");
    dialogs.fileLists.push_back({sfz, dir.getChildFile("tone.wav")});
    click(view.importButton);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "A SoundFont or SFZ file makes a multisound of its own: choose it alone, without other files.");

    juce::String message;
    dialogs.fileLists.push_back({sfz});
    dialogs.customAnswers.push_back([&](juce::AlertWindow& window) {
        message = window.getDescription();
        proposed = window.getTextEditor("name")->getText();
        return 1;
    });
    click(view.importButton);
    ASSERT_EQ(dialogs.errors.size(), 1u) << dialogs.errors.back();
    EXPECT_EQ(proposed, "Soft Pad");
    EXPECT_TRUE(message.contains("2 sounds into the System One.")) << message;
    EXPECT_TRUE(message.contains("Soft Pad.sfz: these opcodes are not carried over: cutoff.")) << message;
    const Multisound* pad = disk().findMultisound("Soft Pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->params[17], 59);
    EXPECT_EQ(pad->params[17 + 36 + 1], 72);
    EXPECT_TRUE(press(view, false)) << "undone as any import";
    EXPECT_EQ(disk().findMultisound("Soft Pad"), nullptr);
}

TEST_F(SystemEditTest, ImportCancelledOrTooLargeChangesNothingAndAKeylessFileAsksItsRootKey)
{
    SystemViewComponent& view = openWithWindow();
    // Cancelled at the file chooser, and at the plan.
    dialogs.fileLists.push_back({});
    click(view.importButton);
    dialogs.fileLists.push_back(tones());
    dialogs.customAnswers.push_back([](juce::AlertWindow&) { return 0; });
    click(view.importButton);
    EXPECT_EQ(listOf(0), demoList);
    EXPECT_FALSE(disk().modified);
    EXPECT_FALSE(content->undoManager().canUndo());

    // Two seconds at 16 kHz are 32000 words a file: far more than the demo leaves free.
    WavSpec big;
    big.samples = sineSamples(441, 44100, 44100 * 40);
    writeWav(dir.getChildFile("Huge C4.wav").getFullPathName().toStdString(), big);
    dialogs.fileLists.push_back({dir.getChildFile("Huge C4.wav")});
    click(view.importButton);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors[0].startsWith("The new multisound does not fit into the System One at any rate:\n"))
        << dialogs.errors[0];
    EXPECT_TRUE(dialogs.errors[0].contains("16000 Hz:  640000 words needed (does not fit)")) << dialogs.errors[0];
    EXPECT_EQ(listOf(0), demoList);
    EXPECT_FALSE(disk().modified);

    // A file that names no key: the root key is asked for, and a bad answer refused.
    WavSpec plain;
    plain.samples = sineSamples(441, 44100, 441);
    writeWav(dir.getChildFile("untitled.wav").getFullPathName().toStdString(), plain);
    const auto rootKey = [](const char* key) {
        return [key](juce::AlertWindow& window) {
            window.getTextEditor("key")->setText(key);
            return 1;
        };
    };
    dialogs.fileLists.push_back({dir.getChildFile("untitled.wav")});
    dialogs.customAnswers.push_back(rootKey("H2"));
    click(view.importButton);
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_EQ(dialogs.errors[1], "\"H2\" is no key: give 0 to 127 or a note name such as C4, F#2 or Bb3.");
    dialogs.fileLists.push_back({dir.getChildFile("untitled.wav")});
    dialogs.customAnswers.push_back(rootKey("C5"));
    dialogs.customAnswers.push_back([](juce::AlertWindow& window) {
        window.getTextEditor("name")->setText("ONE");
        return 1;
    });
    click(view.importButton);
    EXPECT_EQ(dialogs.customTitles[dialogs.customTitles.size() - 2], "Root Key");
    ASSERT_NE(disk().findMultisound("ONE     "), nullptr);
    EXPECT_EQ(disk().findMultisound("ONE     ")->params[17 + 1], 72);
}

TEST_F(SystemEditTest, CopyRemoveAndOscillatorsEachUndoInTurn)
{
    SystemViewComponent& view = openWithWindow();
    ASSERT_TRUE(content->systemEditor().apply("Import", [](Disk& d) {
        addNewMultisound(d, 0u, "", makeLoopedMultisound("EXTRA", {100}));
        return std::vector<std::unique_ptr<Multisound>>{};
    }));
    ASSERT_EQ(view.multisounds.rows().size(), 6u) << "the window follows the edit";

    // Copy to System: Two's list gains EXTRA; a second copy is refused.
    view.multisounds.selectRow(5);
    const auto chooseTwo = [](juce::AlertWindow& window) {
        EXPECT_EQ(window.getComboBoxComponent("system")->getItemText(0), "2: Two");
        return 1;
    };
    dialogs.customAnswers.push_back(chooseTwo);
    click(view.copyButton);
    EXPECT_EQ(dialogs.customTitles.back(), "Copy to System");
    EXPECT_EQ(listOf(1).back(), "EXTRA   ");
    dialogs.customAnswers.push_back(chooseTwo);
    click(view.copyButton);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "The System named Two already holds the multisound EXTRA   .");

    // Remove: refused while programs play the multisound, naming them; EXTRA goes, and stays in
    // the pool for Two.
    view.multisounds.selectRow(1);
    click(view.removeButton);
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_TRUE(dialogs.errors[1].startsWith("The multisound PLUCK    cannot be removed from the System named One: it is "
                                             "played by programs 5 \"PLUCKED \", 6 \"HARP-ISH\""))
        << dialogs.errors[1];
    view.multisounds.selectRow(5);
    click(view.removeButton);
    EXPECT_EQ(listOf(0), demoList);
    EXPECT_NE(disk().findMultisound("EXTRA   "), nullptr);

    // A click on program 5's first oscillator, and SINEBASS chosen; then its second oscillator
    // plays EXTRA of the Disk, which joins One's list again.
    dialogs.customAnswers.push_back([](juce::AlertWindow& window) {
        auto* combo = window.getComboBoxComponent("multisound");
        EXPECT_EQ(combo->getSelectedItemIndex(), 1) << "it plays PLUCK now";
        combo->setSelectedItemIndex(2);
        return 1;
    });
    view.programs.onCellClicked(4, 2);
    EXPECT_EQ(disk().systems[0].programs[4].params[60], 2);
    EXPECT_EQ(view.programs.cell(4, 2), "SINEBASS");
    dialogs.customAnswers.push_back([](juce::AlertWindow& window) {
        auto* combo = window.getComboBoxComponent("multisound");
        EXPECT_EQ(combo->getItemText(5), "EXTRA (joins the list)");
        combo->setSelectedItemIndex(5);
        return 1;
    });
    view.programs.onCellClicked(4, 3);
    EXPECT_EQ(listOf(0).back(), "EXTRA   ");
    EXPECT_EQ(disk().systems[0].programs[4].params[61], 5);
    EXPECT_EQ(view.programs.cell(4, 3), "EXTRA");

    // Taken back in turn, each as it was made.
    EXPECT_TRUE(press(view, false));
    EXPECT_EQ(listOf(0), demoList);
    EXPECT_EQ(disk().systems[0].programs[4].params[61], 1);
    EXPECT_TRUE(press(view, false));
    EXPECT_EQ(disk().systems[0].programs[4].params[60], 1);
    EXPECT_EQ(view.programs.cell(4, 2), "PLUCK");
    EXPECT_TRUE(press(view, false)); // the removal
    EXPECT_EQ(listOf(0).back(), "EXTRA   ");
    EXPECT_TRUE(press(view, false)); // the copy
    EXPECT_EQ(listOf(1), demoList);
    EXPECT_TRUE(press(view, false)); // the import
    EXPECT_EQ(listOf(0), demoList);
    EXPECT_EQ(disk().findMultisound("EXTRA   "), nullptr);
    EXPECT_FALSE(content->undoManager().canUndo());
    EXPECT_EQ(view.multisounds.rows().size(), 5u);
}

TEST_F(SystemEditTest, UndoIsTheMainWindowsCommandToo)
{
    SystemViewComponent& view = openWithWindow();
    dialogs.customAnswers.push_back([](juce::AlertWindow& window) {
        window.getComboBoxComponent("multisound")->setSelectedItemIndex(3);
        return 1;
    });
    view.programs.onCellClicked(0, 2);
    EXPECT_EQ(disk().systems[0].programs[0].params[60], 3);
    const auto keys = commandManager->getKeyMappings();
    EXPECT_EQ(keys->findCommandForKeyPress(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0)), CommandIDs::undo);
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::undo, false));
    EXPECT_EQ(disk().systems[0].programs[0].params[60], 0);
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::redo, false));
    EXPECT_EQ(disk().systems[0].programs[0].params[60], 3);

    // Removing a System in the main window joins the same history: undone, the System comes back,
    // and the window's edit before it can still be taken back.
    list().selectRow(1);
    dialogs.customAnswers.push_back([](juce::AlertWindow&) { return 1; });
    click(button("removeButton"));
    ASSERT_EQ(disk().systems.size(), 1u);
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::undo, false));
    EXPECT_EQ(disk().systemNames(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::undo, false));
    EXPECT_EQ(disk().systems[0].programs[0].params[60], 0);
}

TEST_F(SystemEditTest, AFullSystemRefusesImportAudioBeforeAnyFileIsChosen)
{
    Disk full("Full Disk");
    std::vector<Multisound> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(makeLoopedMultisound("M" + std::to_string(i), {10}));
    full.addSystem(makeImage("Full", sixteen));
    const juce::File file = dir.getChildFile("full.dssdsk");
    full.save(file.getFullPathName().toStdString());
    open(file);
    const std::size_t choosersBefore = dialogs.fileRequests.size();
    EXPECT_EQ(content->systemEditor().importAudio(0), -1);
    EXPECT_EQ(dialogs.fileRequests.size(), choosersBefore) << "no file chooser";
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "The System named Full holds 16 multisounds already, as many as the DSS-1 holds.");
    EXPECT_FALSE(disk().modified);
}
