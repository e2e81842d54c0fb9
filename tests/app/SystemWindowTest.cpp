// SPDX-License-Identifier: GPL-3.0-or-later
// The System window's parts against a fixture System: its tables, the memory bar, the keyboard
// strip, the waveform, the audition and Export Sound; and how the main window opens and closes it.
#include "AppTestSupport.h"
#include "CommandTable.h"
#include "FakeAuditionOutput.h"

#include "KeyboardStrip.h"
#include "LoopSeamView.h"
#include "WaveformView.h"
#include "SystemViewComponent.h"
#include "SystemWindows.h"

#include "Disk.h"
#include "DiskSession.h"

#include "Measure.h"
#include "SyntheticSystem.h"

#include <fstream>
#include <sstream>

namespace {

// STRINGS1: three sounds with different tunings, the loop switch on; BASS: one sound, loop off.
SystemImage fixtureSystem()
{
    SystemImage image = makeImage(
        "Fixture", {makeMultisound("STRINGS1", {{3000, 47, 48, 1000, 2000, 0x41, 127, 48},
                                                 {4000, 71, 60, 0, 4000, 0x00, 64, 64},
                                                 {2000, 127, 84, 500, 0, 0x03, 0, 0}}),
                    makeMultisound("BASS", {{24000, 127, 36, 0, 24000, 0x02}}, false)});
    image.programs[0].name = "STRINGS ";
    image.programs[0].params[Program::kMultisound1] = 0;
    image.programs[0].params[Program::kMultisound2] = 1;
    image.programs[31].params[Program::kMultisound1] = 7; // beyond the list of two
    return image;
}

class SystemViewTest : public ::testing::Test {
protected:
    FakeAuditionOutput audio;
    ScriptedDialogs dialogs;
    juce::PropertySet settings;
    SystemViewComponent view{fixtureSystem(), audio, dialogs, settings};
};

} // namespace

TEST_F(SystemViewTest, ProgramsShowTheirNumbersNamesAndTheMultisoundsTheirOscillatorsPlay)
{
    ASSERT_EQ(view.programs.rows().size(), 32u);
    const struct {
        int row;
        const char *number, *name, *osc1, *osc2;
    } rows[] = {
        {0, "P01", "STRINGS ", "STRINGS1", "BASS"},
        {1, "P02", "!NO-NAME", "STRINGS1", "STRINGS1"}, // a default program plays multisound 0 twice
        {31, "P32", "!NO-NAME", "#7 (not in the list)", "STRINGS1"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(view.programs.cell(row.row, 0), row.number);
        EXPECT_EQ(view.programs.cell(row.row, 1), row.name);
        EXPECT_EQ(view.programs.cell(row.row, 2), row.osc1);
        EXPECT_EQ(view.programs.cell(row.row, 3), row.osc2);
    }
}

TEST_F(SystemViewTest, MultisoundsShowTheirWordsAndShareAndTheMemoryBarTheSameFigures)
{
    ASSERT_EQ(view.multisounds.rows().size(), 2u);
    EXPECT_EQ(view.multisounds.rows()[0], (std::vector<std::string>{"STRINGS1", "9000", "3.4%"}));
    EXPECT_EQ(view.multisounds.rows()[1], (std::vector<std::string>{"BASS", "24000", "9.2%"}));
    EXPECT_EQ(view.memoryBar.plan().used(), 33000u);
    EXPECT_EQ(view.memoryBar.caption(), "33000 of 262144 words used (12.6%), 229144 free");

    // Drawn to scale: the bar's used part ends at 33000 / 262144 of its width.
    view.setBounds(0, 0, SystemViewComponent::kWidth, SystemViewComponent::kHeight);
    const juce::Image shot = view.createComponentSnapshot(view.getLocalBounds());
    const juce::Rectangle<int> bar = view.memoryBar.getBounds();
    const int y = bar.getY() + MemoryBar::kBarHeight / 2;
    int usedUntil = bar.getX();
    for (int x = bar.getX() + 2; x < bar.getRight() - 2; ++x)
        if (shot.getPixelAt(x, y).getBlue() - shot.getPixelAt(x, y).getRed() > 40)
            usedUntil = x;
    EXPECT_NEAR(usedUntil - bar.getX(), 33000.0 / 262144.0 * bar.getWidth(), 3.0);
    if (const char* artifacts = std::getenv("TABREL_ARTIFACTS")) {
        juce::File png = juce::File(artifacts).getChildFile("system-view.png");
        png.deleteFile();
        juce::FileOutputStream out(png);
        juce::PNGImageFormat().writeImageToStream(shot, out);
    }
}

TEST_F(SystemViewTest, SoundsShowTheirPlayingFiguresAndTheStripTheirRangesAndRoots)
{
    view.multisounds.selectRow(0);
    ASSERT_EQ(view.sounds.rows().size(), 3u);
    EXPECT_EQ(view.sounds.rows()[0],
              (std::vector<std::string>{"[STRINGS1]_C3", "C-1 - B2 (0-47)", "C3 (48)", "+50 cents", "48 (-14.6 dB)",
                                        "24000 Hz", "3000", "0.125 s", "1000", "2000", "off"}));
    EXPECT_EQ(view.sounds.rows()[1],
              (std::vector<std::string>{"[STRINGS1]_C4", "C3 - B4 (48-71)", "C4 (60)", "0 cents", "64 (0.0 dB)",
                                        "32000 Hz", "4000", "0.125 s", "0", "4000", "on"}));
    EXPECT_EQ(view.sounds.cell(2, 1), "C5 - G9 (72-127)");
    EXPECT_EQ(view.sounds.cell(2, 3), "-51 cents");
    EXPECT_EQ(view.sounds.cell(2, 4), "0 (-57.6 dB)");

    view.multisounds.selectRow(1);
    EXPECT_EQ(view.sounds.rows().size(), 1u);
    EXPECT_EQ(view.sounds.cell(0, 0), "[BASS    ]_C2");
    EXPECT_EQ(view.sounds.cell(0, 7), "1.500 s");

}

TEST(KeyboardStrip, IsAPianoOfSeventyFiveWhiteKeysWithTheBlackKeysOverThemAndTheCsNamed)
{
    KeyboardStrip strip;
    strip.setBounds(0, 0, 980, 60);
    const int keysHeight = 60 - KeyboardStrip::kLabelHeight;
    int whites = 0;
    for (int key = 0; key < KeyboardStrip::kKeys; ++key) {
        SCOPED_TRACE(key);
        const juce::Rectangle<int> r = strip.keyBounds(key);
        EXPECT_EQ(strip.keyAt(r.getCentre()), key); // every key can be played where it is drawn
        if (KeyboardStrip::isBlack(key)) {
            // Shorter, narrower, astride its two white neighbours, which it hides there.
            EXPECT_LT(r.getBottom(), keysHeight);
            EXPECT_LT(r.getWidth(), strip.keyBounds(key - 1).getWidth());
            EXPECT_LE(std::abs(r.getCentreX() - strip.keyBounds(key + 1).getX()), 1);
            const int below = strip.keyAt({r.getCentreX(), keysHeight - 2});
            EXPECT_TRUE(below == key - 1 || below == key + 1) << below;
        } else {
            EXPECT_EQ(r.getHeight(), keysHeight);
            EXPECT_EQ(strip.keyAt({r.getCentreX(), keysHeight - 2}), key);
            ++whites;
        }
    }
    EXPECT_EQ(whites, KeyboardStrip::kWhiteKeys);
    EXPECT_EQ(strip.keyBounds(0).getX(), 0);
    EXPECT_EQ(strip.keyBounds(127).getRight(), 980); // G9 ends the strip
    EXPECT_EQ(strip.keyAt({979, 10}), 127);
    EXPECT_EQ(strip.keyAt({980, 10}), -1);
    EXPECT_EQ(strip.keyAt({100, keysHeight}), -1); // the names' row plays nothing
    // C4, key 60, is the 36th white key: named under it, in black.
    const juce::Image shot = strip.createComponentSnapshot(strip.getLocalBounds());
    const juce::Rectangle<int> c4 = strip.keyBounds(60);
    EXPECT_EQ(c4.getX(), 35 * 980 / 75);
    int dark = 0;
    for (int y = keysHeight; y < 60; ++y)
        for (int x = c4.getX() + 2; x < c4.getX() + 16; ++x)
            dark += shot.getPixelAt(x, y).getBrightness() < 0.4f;
    EXPECT_GT(dark, 8);
    // The white keys pale, the black ones dark, with no sound in their ranges.
    EXPECT_GT(shot.getPixelAt(c4.getCentreX(), keysHeight - 4).getBrightness(), 0.9f);
    EXPECT_LT(shot.getPixelAt(strip.keyBounds(61).getCentreX(), 5).getBrightness(), 0.3f);
}

TEST_F(SystemViewTest, KeysPlayTheSelectedMultisoundWhileHeldFromTheStripAndTheComputerKeyboard)
{
    view.multisounds.selectRow(1); // BASS, root C2, loop off: 1.5 s of sound at the root
    EXPECT_EQ(peakAbs(audio.render(), 0, 4410), 0.0f);

    view.keyboard.onKeyDown(36); // what a click on the strip's C2 does
    EXPECT_TRUE(view.keyboard.isKeyShownDown(36));
    EXPECT_GT(rmsDb(audio.render(), 0, 4410), -20.0);
    view.keyboard.onKeyUp(36);
    audio.render(882); // the 20 ms fade
    EXPECT_EQ(peakAbs(audio.render(), 0, 4410), 0.0f);
    EXPECT_FALSE(view.keyboard.isKeyShownDown(36));

    // Z is C3 and Q is C4; no key of the keyboard is down really, so the next key-state change
    // lets them go.
    EXPECT_EQ(view.keyForCharacter('z'), 48);
    EXPECT_EQ(view.keyForCharacter('Q'), 60);
    EXPECT_EQ(view.keyForCharacter('m'), 59);
    EXPECT_EQ(view.keyForCharacter('p'), -1);
    EXPECT_TRUE(view.keyPressed(juce::KeyPress('q', 0, 'q')));
    EXPECT_TRUE(view.keyboard.isKeyShownDown(60));
    EXPECT_GT(rmsDb(audio.render(), 0, 4410), -20.0);
    EXPECT_TRUE(view.keyStateChanged(false));
    EXPECT_FALSE(view.keyboard.isKeyShownDown(60));
    audio.render(882);
    EXPECT_EQ(peakAbs(audio.render(), 0, 4410), 0.0f);

    // "]" moves the computer keyboard an octave up; a Ctrl key is a command, not a note.
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(']', 0, ']')));
    EXPECT_EQ(view.keyForCharacter('z'), 60);
    EXPECT_FALSE(view.keyPressed(juce::KeyPress('x', juce::ModifierKeys::commandModifier, 'x')));
}

TEST_F(SystemViewTest, WithoutAnAudioDeviceTheWindowSaysSoAndWorksOtherwise)
{
    audio.devicePresent = false;
    view.updateStatus();
    EXPECT_TRUE(view.statusLabel.getText().startsWith("No audio output"));
    view.multisounds.selectRow(1);
    view.keyboard.onKeyDown(40);
    EXPECT_TRUE(view.keyboard.isKeyShownDown(40));
    EXPECT_EQ(view.sounds.rows().size(), 1u);
    audio.devicePresent = true;
    view.updateStatus();
    EXPECT_TRUE(view.statusLabel.getText().startsWith("Click a key"));
}

TEST_F(SystemViewTest, TheWaveformShowsEverySampleAtEveryZoomAndScrollsWithinTheSound)
{
    // A sound of 0x40000 words, silent but for one word at full scale: whatever the zoom, the
    // column holding that word shows it, and no other column does.
    std::vector<float> samples(0x40000, 0.0f);
    const std::size_t spike = 123457;
    samples[spike] = 1.0f;
    WaveformPeaks peaks(samples);
    for (const double spp : {0.25, 1.0, 3.0, 17.0, 256.0, 4096.0, 0x40000 / 980.0}) {
        SCOPED_TRACE("samples per pixel " + std::to_string(spp));
        const double first = std::max(0.0, static_cast<double>(spike) - 300 * spp);
        const auto& columns = peaks.columns(first, spp, 980);
        // The columns that show it: side by side, among them the one its middle falls in, and no
        // more than the columns it spans (plus one where a column edge splits a word).
        std::vector<std::size_t> showing;
        for (std::size_t x = 0; x < columns.size(); ++x)
            if (columns[x].high == 1.0f)
                showing.push_back(x);
        ASSERT_FALSE(showing.empty());
        EXPECT_EQ(showing.back() - showing.front() + 1, showing.size());
        const auto middle = static_cast<std::size_t>((static_cast<double>(spike) + 0.5 - first) / spp);
        EXPECT_LE(showing.front(), middle);
        EXPECT_GE(showing.back(), middle);
        EXPECT_LE(static_cast<double>(showing.size()), std::ceil(1.0 / spp) + 1.0);
        for (const auto& c : columns)
            ASSERT_GE(c.low, 0.0f);
    }

    view.multisounds.selectRow(1); // 24000 words
    view.waveform.showAll();
    EXPECT_EQ(view.waveform.firstSample(), 0.0);
    EXPECT_NEAR(view.waveform.samplesPerPixel() * view.waveform.getWidth(), 24000.0, 1e-6);
    view.waveform.zoomIn();
    view.waveform.zoomIn();
    EXPECT_NEAR(view.waveform.samplesPerPixel() * view.waveform.getWidth(), 6000.0, 1e-6);
    view.waveform.scrollTo(1e9);
    EXPECT_NEAR(view.waveform.firstSample(), 18000.0, 1e-6);
    view.waveform.zoomOut();
    view.waveform.zoomOut();
    view.waveform.zoomOut();
    EXPECT_EQ(view.waveform.firstSample(), 0.0);
    EXPECT_NEAR(view.waveform.samplesPerPixel() * view.waveform.getWidth(), 24000.0, 1e-6);
}

TEST_F(SystemViewTest, ExportSoundWritesTheSelectedSoundAsTheWaveExportWritesIt)
{
    const juce::File dir = uniqueTempDirectory("tabrel-export-sound");
    settings.setValue("lastdirectory", dir.getFullPathName() + "/");
    DiskSession session; // the document's rule for a single file, as the main window hands it over
    view.writeExportFile = [&session](const std::string& target, const std::vector<std::uint8_t>& bytes) {
        session.writeFile(target, bytes);
    };
    view.multisounds.selectRow(0);
    view.sounds.selectRow(1);
    const juce::File target = dir.getChildFile("chosen"); // ".wav" is added
    dialogs.files.push_back(target);
    view.exportButton.triggerClick();
    pump(30);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Choose a file to save the Sound as a Wave file...");
    EXPECT_EQ(dialogs.fileRequests[0].initial.getFileName(), "[STRINGS1]_C4.wav");
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(settings.getValue("lastdirectory"), dir.getFullPathName() + "/"); // as no export changes it

    std::ostringstream expected;
    fixtureSystem().multisounds[0]->extractSound(1).writeWav(expected);
    juce::MemoryBlock written;
    ASSERT_TRUE(dir.getChildFile("chosen.wav").loadFileAsData(written));
    EXPECT_EQ(std::string(static_cast<const char*>(written.getData()), written.getSize()), expected.str());

    // A folder that is not there: the error box, and nothing written.
    dialogs.files.push_back(dir.getChildFile("missing").getChildFile("x.wav"));
    view.exportSelectedSound();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_FALSE(dir.getChildFile("missing").exists());
    dir.deleteRecursively();
}

TEST(SystemWindows, OneWindowPerSystemFollowsItsSystemAndClosesWithItOrWithTheDisk)
{
    FakeAuditionOutput audio;
    ScriptedDialogs dialogs;
    juce::PropertySet settings;
    SystemWindows windows(audio, dialogs, settings);
    // Three Systems alike but for their names, as copies of one System are.
    Disk disk("Disk");
    for (const char* name : {"A", "B", "C"}) {
        SystemImage image = fixtureSystem();
        image.name = name;
        disk.addSystem(image);
    }

    windows.show(disk, 1);
    windows.show(disk, 1); // brought forward, not opened twice
    ASSERT_EQ(windows.count(), 1u);
    EXPECT_EQ(windows.windowAt(0)->getName(), "System B");
    EXPECT_EQ(windows.windowAt(0)->view().programs.rows().size(), 32u);
    windows.show(disk, 0);
    ASSERT_EQ(windows.count(), 2u);
    EXPECT_GE(audio.opens, 1); // the window says at once whether it can be heard

    // Moved: B's window goes with B.
    disk.swapSystems(0, 1);
    windows.sync(&disk);
    EXPECT_EQ(windows.windowFor(0)->getName(), "System B");
    EXPECT_EQ(windows.windowFor(1)->getName(), "System A");

    // Renamed: the window takes the name and keeps following.
    disk.renameSystem(0, "Bee");
    windows.systemRenamed(0, "Bee");
    windows.sync(&disk);
    EXPECT_EQ(windows.windowFor(0)->getName(), "System Bee");

    // Removed: A's window closes, although C, with the same content, moves into A's place.
    disk.removeSystemAt(1);
    windows.sync(&disk);
    ASSERT_EQ(windows.count(), 1u);
    EXPECT_EQ(windows.windowAt(0)->getName(), "System Bee");
    EXPECT_EQ(windows.windowFor(1), nullptr);

    // Another Disk: every window closes.
    windows.sync(nullptr);
    EXPECT_EQ(windows.count(), 0u);
}

TEST_F(AppTest, DoubleClickOrShowSystemOpensOneWindowPerSystemThatFollowsItAndClosesWithIt)
{
    open(writeDiskFile("three.dssdsk", {"A", "B", "C"}));
    SystemWindows& windows = content->systemWindows();

    list().getModel()->listBoxItemDoubleClicked(1, juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &list(), &list(),
        juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2, false));
    ASSERT_EQ(windows.count(), 1u);
    EXPECT_EQ(windows.windowAt(0)->getName(), "System B");
    EXPECT_EQ(windows.windowAt(0)->view().programs.rows().size(), 32u);
    EXPECT_EQ(windows.windowAt(0)->view().multisounds.rows().size(), disk().systems[1].multisoundList.size());

    // Ctrl+I on the same System brings that window forward; on another opens a second.
    list().selectRow(1);
    EXPECT_TRUE(content->perform(juce::ApplicationCommandTarget::InvocationInfo(CommandIDs::showSystem)));
    EXPECT_EQ(windows.count(), 1u);
    list().selectRow(0);
    EXPECT_TRUE(content->perform(juce::ApplicationCommandTarget::InvocationInfo(CommandIDs::showSystem)));
    ASSERT_EQ(windows.count(), 2u);

    // Moving B up keeps its window on it; renaming it retitles the window.
    list().selectRow(1);
    click(button("upButton"));
    EXPECT_EQ(windows.windowFor(0)->getName(), "System B");
    EXPECT_EQ(windows.windowFor(1)->getName(), "System A");
    dialogs.customAnswers.push_back([](juce::AlertWindow& w) {
        w.getTextEditor("SystemNameTextbox")->setText("Bee");
        return 1;
    });
    list().selectRow(0);
    click(button("renameButton"));
    EXPECT_EQ(windows.windowFor(0)->getName(), "System Bee");

    // Removing A closes its window; New closes the rest.
    list().selectRow(1);
    dialogs.customAnswers.push_back([](juce::AlertWindow&) { return 1; });
    click(button("removeButton"));
    ASSERT_EQ(windows.count(), 1u);
    EXPECT_EQ(windows.windowAt(0)->getName(), "System Bee");
    newDisk();
    EXPECT_EQ(windows.count(), 0u);
}

TEST_F(AppTest, SystemMenuOffersShowSystemAndAudioSetup)
{
    juce::ApplicationCommandInfo show(CommandIDs::showSystem), audioSetup(CommandIDs::audioSetup);
    content->getCommandInfo(CommandIDs::showSystem, show);
    content->getCommandInfo(CommandIDs::audioSetup, audioSetup);
    EXPECT_EQ(show.shortName, "Show System...");
    EXPECT_EQ(show.defaultKeypresses[0], juce::KeyPress('i', juce::ModifierKeys::commandModifier, 0));
    EXPECT_NE(show.flags & juce::ApplicationCommandInfo::isDisabled, 0); // no System selected
    EXPECT_EQ(audioSetup.shortName, "Audio Setup...");
    EXPECT_TRUE(content->perform(juce::ApplicationCommandTarget::InvocationInfo(CommandIDs::audioSetup)));
    EXPECT_EQ(audio.setups, 1);
    open(writeDiskFile("one.dssdsk", {"A"}));
    content->getCommandInfo(CommandIDs::showSystem, show);
    EXPECT_EQ(show.flags & juce::ApplicationCommandInfo::isDisabled, 0);
}

TEST_F(AppTest, ExportSoundNeverWritesOverAFileTheDiskWasReadFromNorAFloppyFile)
{
    // A Disk file is told by its content, whatever its name: this one could be chosen as a Wave file.
    const juce::File diskFile = writeDiskFile("Mine.wav", {"A"});
    open(diskFile);
    const juce::File floppy = dir.getChildFile("floppy.wav");
    const juce::MemoryBlock zeros(11979, true); // a DSS-1 floppy system file, as Open tells one
    ASSERT_TRUE(floppy.replaceWithData(zeros.getData(), zeros.getSize()));
    list().selectRow(0);
    ASSERT_TRUE(content->perform(juce::ApplicationCommandTarget::InvocationInfo(CommandIDs::showSystem)));
    ASSERT_EQ(content->systemWindows().count(), 1u);
    SystemViewComponent& view = content->systemWindows().windowAt(0)->view();
    ASSERT_TRUE(view.exportButton.isEnabled());

    juce::MemoryBlock diskBytes;
    ASSERT_TRUE(diskFile.loadFileAsData(diskBytes));
    const juce::String inputFile = "The output file " + diskFile.getFullPathName() + " is the input file.";
    const struct {
        const char* chosen;
        juce::String error;
    } cases[] = {
        {"Mine.wav", inputFile},
        {"Mine", inputFile}, // ".wav" added: refused before any question about replacing it
        {"floppy.wav", "The file " + floppy.getFullPathName() + " is a DSS-1 floppy system file, which Tabrel only "
                                                                 "reads. Save the Disk under another name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        dialogs.errors.clear();
        dialogs.files.push_back(dir.getChildFile(c.chosen));
        view.exportButton.triggerClick();
        pump(30);
        EXPECT_TRUE(dialogs.files.empty());
        ASSERT_EQ(dialogs.errors.size(), 1u);
        EXPECT_EQ(dialogs.errors[0], c.error);
        EXPECT_TRUE(dialogs.questions.empty());
        juce::MemoryBlock diskAfter, floppyAfter;
        ASSERT_TRUE(diskFile.loadFileAsData(diskAfter));
        EXPECT_EQ(diskAfter, diskBytes);
        ASSERT_TRUE(floppy.loadFileAsData(floppyAfter));
        EXPECT_EQ(floppyAfter, zeros);
    }
}

TEST(WaveformView, ALoopIsLabelledOnlyWhenItPlaysAndItsStoredPointsStayVisibleWhenItDoesNot)
{
    // A silent sound, so that nothing but the loop's shade, marks and labels is drawn off the middle line.
    WaveformView waveform;
    waveform.setBounds(0, 0, 400, WaveformView::kRulerHeight + 120 + WaveformView::kScrollBarHeight);
    const struct {
        bool plays;
        bool labelled;
    } cases[] = {{true, true}, {false, false}};
    int shadeGreen[2] = {};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].plays ? "loop plays" : "loop off");
        waveform.setSound(std::vector<float>(1000, 0.0f), 200, 800, cases[i].plays); // marks at x = 80 and 320
        const juce::Image shot = waveform.createComponentSnapshot(waveform.getLocalBounds());
        const auto orange = [](juce::Colour c) { return c.getRed() - c.getBlue() > 60; };
        int labelPixels = 0;
        const int top = WaveformView::kRulerHeight; // the wave below its ruler
        for (int y = top; y < top + 20; ++y)
            for (int x = 0; x < 400; ++x)
                if (std::abs(x - 80) > 2 && std::abs(x - 320) > 2 && orange(shot.getPixelAt(x, y)))
                    ++labelPixels;
        EXPECT_EQ(labelPixels > 0, cases[i].labelled) << labelPixels;
        // The marks and the shade are there either way.
        EXPECT_TRUE(orange(shot.getPixelAt(80, top + 90)));
        EXPECT_TRUE(orange(shot.getPixelAt(320, top + 90)));
        shadeGreen[i] = shot.getPixelAt(200, top + 90).getGreen() - shot.getPixelAt(20, top + 90).getGreen();
        EXPECT_GT(shadeGreen[i], 0);
    }
    EXPECT_GT(shadeGreen[0], shadeGreen[1]); // dimmed when it does not play
}

TEST(WaveformView, TheRulerCountsWordsAndSecondsAndThePointedWordIsNamedWithItsValue)
{
    WaveformView waveform;
    waveform.setBounds(0, 0, 1000, WaveformView::kRulerHeight + 100 + WaveformView::kScrollBarHeight);
    std::vector<float> samples(32000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (static_cast<int>(i % 4096) - 2048) / 2048.0f; // each word's value: i % 4096 - 2048
    waveform.setSound(samples, 0, 0, false, 32000);
    EXPECT_EQ(waveform.rulerStep(), 5000.0); // 32 words a pixel: ticks at least 100 pixels apart
    waveform.setPointer(500); // word 16000, half a second in
    EXPECT_EQ(waveform.pointerText(), "Word 16000 (0.5000 s): " + juce::String(16000 % 4096 - 2048));
    waveform.setPointer(0);
    EXPECT_EQ(waveform.pointerText(), juce::String("Word 0 (0.0000 s): -2048"));
    waveform.zoomIn();
    waveform.zoomIn(); // 8 words a pixel, around the middle
    EXPECT_EQ(waveform.rulerStep(), 1000.0);
    waveform.setPointer(-1);
    EXPECT_EQ(waveform.pointerText(), juce::String());
    // Zoomed in as far as it goes: 16 pixels a word, one tick every 10 words.
    for (int i = 0; i < 10; ++i)
        waveform.zoomIn();
    EXPECT_EQ(waveform.rulerStep(), 10.0);
    waveform.setSound(samples, 0, 0, false); // no rate: no seconds; the whole sound again
    waveform.setPointer(1);
    EXPECT_EQ(waveform.pointerText(), juce::String("Word 32: -2016"));
}

TEST(LoopSeamView, ShowsTheLoopsLastWordsFollowedByItsFirstAsTheyPlayRound)
{
    std::vector<float> samples(100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i) / 100.0f;
    LoopSeamView seam;
    seam.setBounds(0, 0, 240, 150);
    const struct {
        const char* name;
        std::size_t start, end;
        std::size_t seamAt, firstShown, startShown;
    } cases[] = {
        {"a long loop", 20, 90, LoopSeamView::kWords, 90 - LoopSeamView::kWords, 20},
        {"a loop shorter than both sides", 40, 50, 10, 40, 40},
        {"a loop past the sound's end", 80, 400, 20, 80, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seam.setLoop(samples, c.start, c.end, true);
        ASSERT_EQ(seam.seam(), c.seamAt);
        ASSERT_EQ(seam.words().size(), 2 * c.seamAt);
        EXPECT_FLOAT_EQ(seam.words().front(), samples[c.firstShown]);
        EXPECT_FLOAT_EQ(seam.words()[c.seamAt - 1], samples[std::min<std::size_t>(c.end, 100) - 1]); // the loop's last
        EXPECT_FLOAT_EQ(seam.words()[c.seamAt], samples[c.startShown]); // then its first
    }
    seam.setLoop(samples, 30, 30, true);
    EXPECT_TRUE(seam.words().empty()); // no loop
    // The seam is marked in the middle, in the loop's orange.
    seam.setLoop(samples, 20, 90, true);
    const juce::Image shot = seam.createComponentSnapshot(seam.getLocalBounds());
    const juce::Colour middle = shot.getPixelAt(120, 100);
    EXPECT_GT(middle.getRed() - middle.getBlue(), 60);
}

TEST_F(AppTest, TheSystemWindowWorksFromTheKeyboard)
{
    open(writeDiskFile("keys.dssdsk", {"A", "B"}));
    ASSERT_TRUE(commandManager->invokeDirectly(CommandIDs::showSystem, false));
    SystemWindow& window = *content->systemWindows().windowAt(0);
    SystemViewComponent& view = window.view();

    // Tab order: the three tables, then the buttons, each a stop of its own.
    std::vector<juce::Component*> order;
    for (auto* c : window.createKeyboardFocusTraverser()->getAllComponents(&window))
        order.push_back(c);
    const std::vector<juce::Component*> tablesFirst{&view.programs.list(), &view.multisounds.list(), &view.sounds.list(),
                                                    &view.importButton, &view.copyButton, &view.removeButton};
    auto at = [&](juce::Component* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
    for (std::size_t i = 1; i < tablesFirst.size(); ++i)
        EXPECT_LT(at(tablesFirst[i - 1]), at(tablesFirst[i])) << i;
    EXPECT_LT(at(&view.removeButton), static_cast<long>(order.size()));

    // The arrows move through a table's rows, selecting as a click does.
    ASSERT_GE(view.multisounds.rows().size(), 2u);
    view.multisounds.selectRow(0);
    EXPECT_TRUE(view.multisounds.list().keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(view.selectedMultisound(), 1);

    // Its commands go on to the main window's content, where Ctrl+M, Ctrl+W and the others are
    // performed (the real window's keys are tried in the GUI tests).
    EXPECT_EQ(window.getNextCommandTarget(), content.get());
    EXPECT_EQ(window.getTargetForCommand(CommandIDs::midiSetup), content.get());

    // Escape closes it.
    EXPECT_TRUE(window.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(content->systemWindows().count(), 0u);
}

// Open leaves the sample data in the file: the main window's list needs none of it, and a System
// window reads its own System's when it opens; when the file no longer holds them, it says so
// and opens no window.
TEST_F(AppTest, TheListNeedsNoSampleDataAndASystemWindowReadsItsOwnSystemsWhenItOpens)
{
    Disk saved("Two");
    saved.addSystem(makeImage("Strings", {makeMultisound("STRINGS1", {{3000, 127, 60, 0, 3000}})}));
    saved.addSystem(makeImage("Bass", {makeMultisound("BASS", {{2000, 127, 36, 0, 2000}})}));
    const juce::File file = dir.getChildFile("two.dssdsk");
    saved.save(file.getFullPathName().toStdString());
    open(file);
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"Strings", "Bass"}));
    for (const auto& multisound : disk().multisounds)
        EXPECT_TRUE(multisound->samplesPending()) << multisound->name();

    list().selectRow(1);
    ASSERT_TRUE(commandManager->invokeDirectly(CommandIDs::showSystem, false));
    ASSERT_NE(content->systemWindows().windowFor(1), nullptr);
    EXPECT_FALSE(disk().findMultisound("BASS    ")->samplesPending());
    EXPECT_TRUE(disk().findMultisound("STRINGS1")->samplesPending());
    EXPECT_TRUE(dialogs.errors.empty());

#ifndef _WIN32 // where any program may rewrite a file that another holds open
    {
        Disk other("Two, and renamed"); // every element a few bytes further on
        other.addSystem(makeImage("Strings", {makeMultisound("STRINGS1", {{3000, 127, 60, 0, 3000}})}));
        const auto bytes = [&] {
            const juce::File elsewhere = dir.getChildFile("other.dssdsk");
            other.save(elsewhere.getFullPathName().toStdString());
            juce::MemoryBlock block;
            elsewhere.loadFileAsData(block);
            return block;
        }();
        std::ofstream(file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc)
            .write(static_cast<const char*>(bytes.getData()), static_cast<std::streamsize>(bytes.getSize()));
    }
    list().selectRow(0);
    ASSERT_TRUE(commandManager->invokeDirectly(CommandIDs::showSystem, false));
    EXPECT_EQ(content->systemWindows().windowFor(0), nullptr);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "The file changed since it was read. Open it again.");
    EXPECT_TRUE(disk().findMultisound("STRINGS1")->samplesPending());
#endif
}
