// SPDX-License-Identifier: GPL-3.0-or-later
// The Export menu's commands: file chooser, the ".zip" rule, the archive written, errors shown.
#include "AppTestSupport.h"

#include "CommandTable.h"
#include "Settings.h"

namespace {

// The names of a ZIP file's entries, read from its central directory.
std::vector<std::string> zipEntryNames(const juce::File& zip)
{
    juce::MemoryBlock data;
    // A file that is missing or cannot be read gives an empty list, so the caller's comparison of
    // names or counts fails instead of this function.
    if (!zip.loadFileAsData(data))
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data.getData());
    const auto size = data.getSize();
    // Builds the number from single bytes, so neither alignment nor the machine's byte order
    // matters: the bytes 2E 00 give 46.
    auto le16 = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8)); };
    auto le32 = [&](std::size_t at) { return static_cast<std::size_t>(le16(at) | (le16(at + 2) << 16)); };
    std::vector<std::string> names;
    // The end record is at least 22 bytes long and may be followed by a comment, so the search
    // starts 22 bytes before the end and goes backwards. A file shorter than that starts at 0 and
    // the loop does not run.
    for (std::size_t end = size >= 22 ? size - 22 : 0; end + 22 <= size && end > 0; --end) {
        if (le32(end) != 0x06054b50)
            continue;
        // The end record holds the directory's offset at byte 16 and the number of entries at byte
        // 10.
        std::size_t at = le32(end + 16);
        // Stops at the count or as soon as a fixed header of 46 bytes no longer fits in the file.
        for (unsigned i = 0; i < le16(end + 10) && at + 46 <= size; ++i) {
            const unsigned nameLength = le16(at + 28);
            names.emplace_back(reinterpret_cast<const char*>(bytes + at + 46), nameLength);
            // Steps over the header, the name, the extra field and the entry's comment.
            // "LoopInfo.txt" with neither of the last two takes 46 + 12 = 58 bytes.
            at += 46 + nameLength + le16(at + 30) + le16(at + 32);
        }
        break;
    }
    return names;
}

} // namespace

class ExportCommandTest : public AppTest {
protected:
    // Opens a Disk with two Systems: row 0 is "Demo" with multisounds, row 1 is "Empty" without.
    // The tests rely on row 0 being selected at the start.
    void SetUp() override
    {
        AppTest::SetUp();
        // A fatal failure in the base class only leaves that function, so it has to be checked
        // here before content is used.
        if (HasFatalFailure())
            return;
        content->settings().setValue(SettingsKeys::lastDirectory, dir.getFullPathName() + "/");
        image = demoImage("Demo");
        Disk saved("Export Disk");
        saved.addSystem(image);
        saved.addSystem(SystemImage(System{})); // a System without multisounds
        saved.systems.back().name = "Empty";
        saved.save(dir.getChildFile("export.dssdsk").getFullPathName().toStdString());
        open(dir.getChildFile("export.dssdsk"));
        // Read after the Disk is open, so that anything the opening stores is already part of the
        // value the exports are compared with.
        lastDirectory = setting(SettingsKeys::lastDirectory);
    }
    // Queues the chooser's answer, then runs the command synchronously, so the archive and the
    // messages can be checked as soon as this returns.
    void exportAs(juce::CommandID command, const juce::File& chosen)
    {
        dialogs.files.push_back(chosen);
        EXPECT_TRUE(commandManager->invokeDirectly(command, false));
        EXPECT_EQ(setting(SettingsKeys::lastDirectory), lastDirectory); // an export does not change it
    }
    // The same image that was saved as "Demo". The tests work out the expected entries from its
    // multisounds.
    SystemImage image;
    juce::String lastDirectory;
};

TEST_F(ExportCommandTest, WaveAndSoundfontWriteArchivesOfTheSelectedSystem)
{
    // The chosen name has no extension, so the archive is looked for as songs.zip.
    exportAs(CommandIDs::exportWave, dir.getChildFile("songs"));
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    // Refers into the vector of requests, so it may be used only until the next export adds to
    // that vector.
    const auto& request = dialogs.fileRequests.back();
    EXPECT_EQ(request.title, "Choose a ZIP file to save Sounds as Wave files...");
    EXPECT_EQ(request.patterns, "*.zip");
    EXPECT_FALSE(request.nativeDialog);
    // The suggested name comes from the Disk, not from the selected System.
    EXPECT_EQ(request.initial, dir.getChildFile("Export Disk.zip"));
    std::size_t sounds = 0;
    for (const auto& m : image.multisounds)
        sounds += static_cast<std::size_t>(m->soundCount());
    const auto waveEntries = zipEntryNames(dir.getChildFile("songs.zip"));
    // One wave file for each sound of each multisound, plus LoopInfo.txt in front.
    ASSERT_EQ(waveEntries.size(), 1 + sounds);
    EXPECT_EQ(waveEntries[0], "LoopInfo.txt");
    // The window says how it ended: the entries written and the archive's name.
    EXPECT_EQ(content->statusText(), "Exported " + juce::String(static_cast<int>(waveEntries.size())) + " files to songs.zip");

    // The extension rule is case-sensitive: ".ZIP" does not count, so the file becomes
    // fonts.ZIP.zip.
    exportAs(CommandIDs::exportSoundfont, dir.getChildFile("fonts.ZIP"));
    EXPECT_EQ(dialogs.fileRequests.back().title, "Choose a ZIP file to save Multisounds as Soundfonts...");
    const auto fontEntries = zipEntryNames(dir.getChildFile("fonts.ZIP.zip"));
    ASSERT_EQ(fontEntries.size(), image.multisounds.size());
    EXPECT_TRUE(juce::String(fontEntries[0]).endsWith(".sf2"));
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(dialogs.infos.empty());

    // A cancelled chooser writes nothing.
    dialogs.files.push_back(std::nullopt);
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::exportWave, false));
    // Still only songs.zip and fonts.ZIP.zip from the two exports before.
    EXPECT_EQ(dir.findChildFiles(juce::File::findFiles, false, "*.zip").size(), 2);

    // What the line said was about the Disk that goes with New.
    newDisk();
    EXPECT_EQ(content->statusText(), "");
}

TEST_F(ExportCommandTest, SfzWritesEachMultisoundsSfzFileFollowedByItsWaveFiles)
{
    // This name already ends in ".zip" and is used as it stands.
    exportAs(CommandIDs::exportSfz, dir.getChildFile("instruments.zip"));
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(dialogs.fileRequests.back().title, "Choose a ZIP file to save Multisounds as SFZ files...");
    const auto entries = zipEntryNames(dir.getChildFile("instruments.zip"));
    std::vector<std::string> expected;
    for (const auto& m : image.multisounds) {
        // Dots in a multisound's name become underscores before the extension is added, so "A.B"
        // would give "A_B.sfz".
        expected.push_back(juce::String(m->name()).replaceCharacter('.', '_').toStdString() + ".sfz");
        for (int i = 0; i < m->soundCount(); ++i)
            expected.push_back(m->extractSound(static_cast<std::uint8_t>(i)).name + ".wav");
    }
    // Compares the order too: each SFZ file comes directly before its own waves, not all SFZ files
    // first.
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(dialogs.infos.empty());
}

TEST_F(ExportCommandTest, NothingToExportIsSaidPlainly)
{
    list().selectRow(1); // "Empty"
    exportAs(CommandIDs::exportSoundfont, dir.getChildFile("none.zip"));
    // The chosen file must not be left behind empty when there is nothing to put into it.
    EXPECT_FALSE(dir.getChildFile("none.zip").exists());
    ASSERT_EQ(dialogs.infos.size(), 1u);
    EXPECT_EQ(dialogs.infos[0].title, "Nothing to export");
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(content->statusText(), ""); // nothing was exported
}

TEST_F(ExportCommandTest, ExportErrorsAreShownAndTheProgramGoesOn)
{
    // The parent folder does not exist and this export does not create it, so writing has to fail.
    const juce::File blocked = dir.getChildFile("no such folder").getChildFile("out.zip");
    exportAs(CommandIDs::exportWave, blocked);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_FALSE(dialogs.errors[0].isEmpty());
    EXPECT_FALSE(blocked.exists());

    // Still working afterwards.
    exportAs(CommandIDs::exportWave, dir.getChildFile("after.zip"));
    // Still the one error from before, so the second export added none.
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dir.getChildFile("after.zip").existsAsFile());
}

TEST_F(ExportCommandTest, AppendedExtensionDoesNotReplaceAnExistingFileUnasked)
{
    const juce::File existing = dir.getChildFile("keep.zip");
    existing.replaceWithText("mine");
    dialogs.answers = {false};
    // The chooser returns "keep", which does not exist. Only the name with ".zip" added meets the
    // old file, so the program has to ask by itself, and the false answer must leave the file's
    // text alone.
    exportAs(CommandIDs::exportWave, dir.getChildFile("keep"));
    EXPECT_EQ(dialogs.questions.back().title, "File already exists");
    EXPECT_EQ(existing.loadFileAsString(), "mine");
}

TEST_F(ExportCommandTest, TwoSystemsOfOneNameExportTheSelectedOne)
{
    // A second "Demo" that holds no multisounds: exporting its row must not pack the first one's sounds.
    list().selectRow(1);
    dialogs.customAnswers.push_back([](juce::AlertWindow& window) {
        window.getTextEditor("SystemNameTextbox")->setText("Demo");
        return 1;
    });
    click(button("renameButton"));
    // Selected again after the rename, so the export is certain to be about row 1.
    list().selectRow(1);
    exportAs(CommandIDs::exportSoundfont, dir.getChildFile("second.zip"));
    // A lookup by name would find row 0 first and write its SoundFonts. No file and one message
    // show that the selected row itself was used.
    EXPECT_FALSE(dir.getChildFile("second.zip").exists());
    EXPECT_EQ(dialogs.infos.size(), 1u);
}

TEST_F(ExportCommandTest, AllSystemsWritesOneArchivePerSystemIntoTheChosenFolder)
{
    // Neither "all" nor "fonts" exists yet, so two levels have to be created.
    const juce::File folder = dir.getChildFile("all").getChildFile("fonts"); // made by the export
    dialogs.customAnswers.push_back([](juce::AlertWindow& window) {
        window.getComboBoxComponent("format")->setSelectedItemIndex(1, juce::dontSendNotification); // Soundfonts
        return 1;
    });
    // The folder is taken from the same queue as chosen files, after the format dialog has been
    // answered.
    dialogs.files.push_back(folder);
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::exportAllSystems, false));
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(dialogs.customTitles, std::vector<juce::String>{"Export All Systems"});
    // "Empty" holds no multisounds: no SoundFont archive for it, and the report says so.
    EXPECT_EQ(zipEntryNames(folder.getChildFile("Demo.zip")).size(), image.multisounds.size());
    EXPECT_FALSE(folder.getChildFile("Empty.zip").exists());
    // One message reports both the archive written and the System left out.
    ASSERT_EQ(dialogs.infos.size(), 1u);
    EXPECT_TRUE(dialogs.infos[0].message.startsWith("1 ZIP file was written into ")) << dialogs.infos[0].message;
    EXPECT_TRUE(dialogs.infos[0].message.contains("The System Empty holds no multisounds")) << dialogs.infos[0].message;

    // Cancelled at the format question: no folder is asked for.
    dialogs.customAnswers.push_back([](juce::AlertWindow&) { return 0; });
    // Counted before the cancelled run, because the earlier export has already added a request of
    // its own.
    const auto requests = dialogs.fileRequests.size();
    EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::exportAllSystems, false));
    EXPECT_EQ(dialogs.fileRequests.size(), requests);
}
