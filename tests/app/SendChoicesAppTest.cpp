// SPDX-License-Identifier: GPL-3.0-or-later
// The Send's choices in the app: verify after Send and the backup first (remembered in the
// settings), Send Programs Only, and what a Send that stops halfway says, against the emulator.
#include "AppTestSupport.h"

#include "CommandTable.h"
#include "ProgramsOnlySend.h"
#include "SendBackup.h"
#include "Settings.h"

#include <regex>

namespace {

// A Disk file of two Systems sharing the demo's multisounds: "Demo" as the emulator holds it, and
// "Changed", whose first program is another.
juce::File writeSendDisk(const juce::File& dir)
{
    SystemImage changed = demoImage("Changed");
    changed.programs[0].name = "CHANGED ";
    Disk saved("Send");
    saved.addSystem(demoImage("Demo"));
    saved.addSystem(changed);
    const juce::File file = dir.getChildFile("send.dssdsk");
    saved.save(file.getFullPathName().toStdString());
    return file;
}

} // namespace

class SendChoicesAppTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure())
            return;
        useEmulator();
    }
    // Send of the second row, answered OK, waiting for every task it starts.
    void sendChanged(bool programsOnly = false)
    {
        list().selectRow(1);
        dialogs.answers.push_back(true);
        if (programsOnly)
            EXPECT_TRUE(commandManager->invokeDirectly(CommandIDs::sendProgramsOnly, false));
        else
            click(button("sendButton"));
        waitForTransfer();
    }
};

TEST_F(SendChoicesAppTest, BackupFirstAndVerifyAfterAsTheSettingsSay)
{
    content->settings().setValue(SettingsKeys::verifyAfterSend, true);
    content->settings().setValue(SettingsKeys::backupBeforeSend, true);
    const juce::File file = writeSendDisk(dir);
    open(file);
    sendChanged();
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(emulator->programs()[0].name, "CHANGED ");

    // The demo the instrument held is the Disk's third System, saved in its file before the Send.
    const std::vector<std::string> names = listedNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(std::regex_match(names[2], std::regex("Backup \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"))) << names[2];
    EXPECT_FALSE(disk().modified);
    Disk saved;
    saved.load(file.getFullPathName().toStdString());
    EXPECT_EQ(saved.systemNames(), names);
    EXPECT_EQ(saved.systems[2].programs[0].name, demoImage("x").programs[0].name); // what it held before

    // Verify reads back and names what the instrument stored wrongly.
    content->settings().setValue(SettingsKeys::backupBeforeSend, false);
    emulator->setFaults({.wrongByteStoredFromPcmDump = 1});
    sendChanged();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_TRUE(dialogs.errors[0].startsWith("Verify failed: the sample data of multisound 1 (")) << dialogs.errors[0];
    EXPECT_TRUE(dialogs.errors[0].endsWith(") differs from word address 0 on.")) << dialogs.errors[0];
}

TEST_F(SendChoicesAppTest, ABackupThatCannotBeKeptSendsNothing)
{
    content->settings().setValue(SettingsKeys::backupBeforeSend, true);
    newDisk(); // a Disk without a file
    receive();
    ASSERT_EQ(listedNames().size(), 1u);
    SystemImage held = emulator->system();
    held.programs[5].name = "HELD    ";
    emulator->load(held);
    emulator->clearReceivedLog();

    list().selectRow(0);
    dialogs.answers.push_back(true);
    click(button("sendButton"));
    waitForTransfer();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "The Disk has no file to keep the backup in. Save the Disk to a file first.\n"
                                 + juce::String(kBackupFailedLine));
    EXPECT_TRUE(emulator->receivedLog().empty()); // not even asked: nothing was sent
    EXPECT_EQ(emulator->programs()[5].name, "HELD    ");
    EXPECT_EQ(listedNames().size(), 1u);
}

TEST_F(SendChoicesAppTest, SendProgramsOnlyWritesTheProgramsOrRefusesAnotherList)
{
    open(writeSendDisk(dir));
    juce::ApplicationCommandInfo info(CommandIDs::sendProgramsOnly);
    content->getCommandInfo(CommandIDs::sendProgramsOnly, info);
    EXPECT_EQ(info.flags & juce::ApplicationCommandInfo::isDisabled, 0);

    emulator->clearReceivedLog();
    sendChanged(true);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(dialogs.questions.back().title, "Send Programs to DSS-1");
    EXPECT_EQ(dialogs.questions.back().message,
              "This will overwrite the 32 programs currently in your DSS-1 on MIDI channel 1 with the System 'Changed'. "
              "Are you sure you want to Send?");
    EXPECT_EQ(emulator->programs()[0].name, "CHANGED ");
    for (const auto& message : emulator->receivedLog()) // no multisound block, no sample data
        EXPECT_TRUE(message.size() < 5 || (message[4] != 0x43 && message[4] != 0x44)) << int(message[4]);

    // An instrument holding one multisound fewer: the programs would play the wrong ones.
    SystemImage fewer = demoImage("Fewer");
    fewer.multisoundList.pop_back();
    fewer.multisounds.pop_back();
    emulator->load(fewer);
    const ByteVector wave = emulator->waveMemory();
    sendChanged(true);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], juce::String(kProgramsOnlyRefusedMessage));
    EXPECT_EQ(emulator->programs()[0].name, demoImage("x").programs[0].name);
    EXPECT_TRUE(emulator->waveMemory() == wave);
}

TEST_F(SendChoicesAppTest, ACancelledSendSaysWhatTheInstrumentHoldsNow)
{
    open(writeSendDisk(dir));
    emulator->setThrottled(true);
    list().selectRow(1);
    dialogs.answers.push_back(true);
    click(button("sendButton"));
    pump(300);
    ASSERT_TRUE(content->transferRunning()); // still going: the Cancel lands mid-transfer
    content->runningTask()->signalThreadShouldExit();
    waitForTransfer();
    EXPECT_TRUE(dialogs.errors.empty());
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    EXPECT_EQ(dialogs.warnings[0].title, "Send Cancelled");
    EXPECT_EQ(dialogs.warnings[0].message, juce::String(partlySentNote(std::nullopt)));
}
