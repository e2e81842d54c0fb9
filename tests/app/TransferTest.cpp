// SPDX-License-Identifier: GPL-3.0-or-later
// Send and Receive against the built-in emulator, through the real tasks and progress windows.
#include "AppTestSupport.h"
#include "ExpectSameImage.h"

#include "Settings.h"
#include "TransferTasks.h"

#include "AtomicFile.h"
#include "BuiltInEmulator.h"

#include <csignal>

#ifndef _WIN32
#include <sys/resource.h>
#endif

// These tests press the window's own buttons and let real transfer tasks run against the emulator,
// then compare three things: the Systems listed, the Disk behind them and the messages collected
// in dialogs. SetUp gives each test a window connected to the emulator and a new Disk. Answers to
// questions are queued in dialogs before the click that asks them. A test that clicks Send or
// Receive itself must call waitForTransfer before it looks at results, while receive() is followed
// directly by checks.
class TransferTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        useEmulator();
        newDisk();
    }
    // Presses the progress window's own Cancel button.
    void pressCancel()
    {
        // Needs a running transfer, so callers assert transferRunning() first.
        auto* window = content->runningTask()->getAlertWindow();
        ASSERT_NE(window, nullptr);
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == "Cancel") {
                // triggerClick posts the click to the message queue; it takes effect once the loop
                // runs, here inside the waitForTransfer() that follows in the callers.
                button->triggerClick();
                return;
            }
        FAIL() << "no Cancel button";
    }
};

TEST_F(TransferTest, ReceivesNameNewSystemsByTheFirstFreeNumber)
{
    receive();
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"New System 1"}));
    EXPECT_EQ(list().getSelectedRow(0), 0); // the first received System is selected
    EXPECT_TRUE(list().getWantsKeyboardFocus());
    EXPECT_TRUE(disk().modified);
    EXPECT_EQ(disk().systems[0].multisoundList, emulator->system().multisoundList);
    EXPECT_EQ(disk().multisounds.size(), emulator->system().multisounds.size());

    receive();
    receive();
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"New System 1", "New System 2", "New System 3"}));
    EXPECT_EQ(list().getSelectedRow(0), 0); // later ones do not move the selection
    EXPECT_EQ(disk().multisounds.size(), emulator->system().multisounds.size()); // shared, not copied thrice

    list().selectRow(1);
    dialogs.customAnswers.push_back([](juce::AlertWindow& window) {
        window.getTextEditor("SystemNameTextbox")->setText("Strings");
        return 1;
    });
    click(button("renameButton"));
    receive();
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"New System 1", "Strings", "New System 3", "New System 2"}));
    EXPECT_TRUE(dialogs.errors.empty());

    // A Receive is an edit of its own: Undo takes the System out again and the rename before it
    // can still be taken back; Redo brings it back under the same name.
    EXPECT_EQ(content->undoManager().getUndoDescription(), "Receive 'New System 2'");
    ASSERT_TRUE(content->undoManager().undo());
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"New System 1", "Strings", "New System 3"}));
    ASSERT_TRUE(content->undoManager().undo());
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"New System 1", "New System 2", "New System 3"}));
    ASSERT_TRUE(content->undoManager().redo());
    ASSERT_TRUE(content->undoManager().redo());
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"New System 1", "Strings", "New System 3", "New System 2"}));
    EXPECT_EQ(disk().multisounds.size(), emulator->system().multisounds.size());
}

TEST_F(TransferTest, SendWritesTheSelectedSystemIntoTheInstrument)
{
    // A Disk whose second System differs from the emulator's demo in its first program.
    SystemImage changed = demoImage("Changed");
    changed.programs[0].name = "CHANGED ";
    {
        Disk saved("Send");
        saved.addSystem(demoImage("Demo"));
        saved.addSystem(changed);
        saved.save(dir.getChildFile("send.dssdsk").getFullPathName().toStdString());
    }
    open(dir.getChildFile("send.dssdsk"));
    list().selectRow(1);

    dialogs.answers = {false};
    click(button("sendButton"));
    EXPECT_FALSE(content->transferRunning());
    ASSERT_EQ(dialogs.questions.back().title, "Send System to DSS-1");
    // It names the System and the channel the DSS-1 is addressed on.
    EXPECT_EQ(dialogs.questions.back().message,
              "This will overwrite the System currently in your DSS-1 on MIDI channel 1 with the System '"
                  + juce::String(changed.name) + "'. Are you sure you want to Send?");

    dialogs.answers = {true};
    click(button("sendButton"));
    ASSERT_TRUE(content->transferRunning());
    EXPECT_EQ(content->runningTask()->getAlertWindow()->getName(), "Sending System");
    waitForTransfer();
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(emulator->programs()[0].name, "CHANGED ");
    EXPECT_EQ(content->statusText(), "Sent '" + juce::String(changed.name) + "' to the DSS-1");
    EXPECT_EQ(emulator->multisoundList(), changed.multisoundList);
    EXPECT_FALSE(disk().modified); // a Send changes nothing on the Disk
    EXPECT_EQ(list().getSelectedRow(0), 1);
}

#ifndef _WIN32
// The emulator whose memory file a full disk (the file-size limit stands in for one) cannot
// take: the Send ends in the error box that names the file, which keeps what it held.
TEST_F(TransferTest, SendTheEmulatorCannotKeepShowsItsMemoryFilesError)
{
    content.reset();
    const std::string memory = dir.getChildFile("data").getChildFile("emulator.dssdsk").getFullPathName().toStdString();
    drivers = makeDefaultMidiDrivers(builtInEmulatorBackend(memory), false);
    makeContent();
    useEmulator();
    newDisk();
    receive(); // the memory file is made from the demo
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    const auto before = readWholeFile(memory);
    list().selectRow(0);

    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    dialogs.answers = {true};
    click(button("sendButton"));
    waitForTransfer();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0].toStdString(),
              "The emulator's memory could not be written. Unable to write the file " + memory + ": File too large");
    EXPECT_EQ(readWholeFile(memory), before);

    // A Receive afterwards is not failed by it: the System comes in as always.
    dialogs.errors.clear();
    receive();
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.errors[0];
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"New System 1", "New System 2"}));
}
#endif

TEST_F(TransferTest, SilentInstrumentGivesTheCouldNotCommunicateTexts)
{
    EmulatorFaults silent;
    silent.noAnswer = true;
    emulator->setFaults(silent);

    receive();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], kReceiveNoAnswerMessage);
    EXPECT_EQ(dialogs.errors[0], "Could not communicate with the DSS-1. Please check the MIDI connection. Make "
                                 "sure the DSS-1 is powered on");
    EXPECT_TRUE(listedNames().empty());

    // Default faults make the emulator answer again, because a System must be on the Disk before
    // there is one to send.
    emulator->setFaults({});
    receive();
    emulator->setFaults(silent);
    dialogs.answers = {true};
    click(button("sendButton"));
    waitForTransfer();
    // Two in total: the successful receive in between added no error.
    ASSERT_EQ(dialogs.errors.size(), 2u);
    // Unlike the Receive text, this one ends with a full stop.
    EXPECT_EQ(dialogs.errors[1], "Could not communicate with the DSS-1. Please check the MIDI connection. Make "
                                 "sure the DSS-1 is powered on.");
}

TEST_F(TransferTest, AnInstrumentOnAnotherChannelIsNamedBeforeTheTransfer)
{
    // The emulator listens on channel 1; MIDI Setup says 12.
    content->settings().setValue(SettingsKeys::midiChannel, "12");
    receive();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "The DSS-1 answered on MIDI channel 1, not on channel 12 as set. Set the channel to 1, "
                                 "or set the DSS-1 to channel 12.");
    EXPECT_TRUE(listedNames().empty());
}

TEST_F(TransferTest, DeviceThatCannotBeOpenedIsReportedAndAddsNothing)
{
    content->settings().setValue(SettingsKeys::midiInDevice, "");
    // The button's state is remembered and compared, so the test holds whichever state a new Disk
    // gives it.
    const bool sendBefore = button("sendButton").isEnabled();
    receive();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_FALSE(dialogs.errors[0].isEmpty());
    EXPECT_TRUE(listedNames().empty());
    EXPECT_EQ(button("sendButton").isEnabled(), sendBefore);
}

TEST_F(TransferTest, CancelDuringATransferShowsNothingAndAddsNothing)
{
    emulator->setThrottled(true);
    click(button("receiveButton"));
    ASSERT_TRUE(content->transferRunning());
    EXPECT_EQ(content->runningTask()->getAlertWindow()->getName(), "Receiving System");
    pump(300);
    ASSERT_TRUE(content->transferRunning()); // still going: the Cancel lands mid-transfer
    // The list is in by now: the status has the time left at MIDI speed on its second line.
    const juce::String status = content->runningTask()->getAlertWindow()->getDescription();
    EXPECT_TRUE(status.contains("\n") && status.endsWith(" left")) << status.toStdString();
    pressCancel();
    waitForTransfer();
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(listedNames().empty());
    EXPECT_FALSE(disk().modified);

    emulator->setThrottled(false);
    receive();
    emulator->setThrottled(true);
    dialogs.answers = {true};
    click(button("sendButton"));
    pump(300);
    ASSERT_TRUE(content->transferRunning()); // still going: the Cancel lands mid-transfer
    pressCancel();
    waitForTransfer();
    EXPECT_TRUE(dialogs.errors.empty());
}

// A spoiled reply is asked for again, the progress window says which below its step, and the
// System that arrives is the instrument's, whole.
TEST_F(TransferTest, ARetryIsShownInTheProgressWindow)
{
    EmulatorFaults faults;
    faults.damagedListData = 1;
    emulator->setFaults(faults);
    emulator->setThrottled(true);
    click(button("receiveButton"));
    ASSERT_TRUE(content->transferRunning());
    const std::string notice = "Asked the DSS-1 again for the multisound list (try 2 of 3): its checksum did not match.";
    std::string shown;
    for (int i = 0; i < 250 && shown.find(notice) == std::string::npos && content->transferRunning(); ++i) {
        pump(20);
        if (auto* task = dynamic_cast<ReceiveTask*>(content->runningTask()))
            shown = task->status.text();
    }
    EXPECT_NE(shown.find("\n" + notice), std::string::npos) << shown;
    pressCancel();
    waitForTransfer();

    emulator->setThrottled(false);
    emulator->setFaults(faults);
    receive();
    EXPECT_TRUE(dialogs.errors.empty());
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"New System 1"}));
    expectSameImage(disk().systemImage("New System 1"), emulator->system());
}

TEST_F(TransferTest, ChannelSettingSelectsTheInstrumentsChannel)
{
    // The emulator listens on channel index 15 (MIDI channel 16): "16" and "" both reach it, "1" does not.
    content.reset();
    // The window was released first, since it was built on the old emulator and drivers. The new
    // one starts afresh, so the steps of SetUp are repeated after makeContent().
    emulator = std::make_shared<Dss1Emulator>(15);
    drivers = makeDefaultMidiDrivers(emulatorBackend(emulator), false);
    makeContent();
    useEmulator();
    newDisk();
    const struct {
        const char* channel;
        bool answers;
    } cases[] = {{"16", true}, {"", true}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        content->settings().setValue(SettingsKeys::midiChannel, c.channel);
        // Cleared each round, so that an error from one channel does not count against the next.
        dialogs.errors.clear();
        receive();
        EXPECT_EQ(dialogs.errors.empty(), c.answers);
    }
    // One System each from "16" and "", none from "1".
    EXPECT_EQ(listedNames().size(), 2u);
}

TEST_F(TransferTest, NameConflictOnReceiveIsShownAndLeavesTheDiskUnchanged)
{
    receive();
    ASSERT_EQ(listedNames().size(), 1u);
    const auto poolBefore = disk().multisounds.size();
    const auto firstPcm = disk().multisounds[0]->pcmData();

    // The instrument now holds a multisound of the same name with one sample byte changed.
    SystemImage altered = emulator->system();
    ASSERT_FALSE(altered.multisounds.empty());
    altered.multisounds[0]->mutablePcmData()[0] ^= 0x01;
    emulator->load(altered);
    const std::string name = altered.multisounds[0]->name();

    receive();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], juce::String("Name conflict when adding System to Disk. A different multisound named " +
                                              name + " is already in the Disk."));
    EXPECT_FALSE(content->transferRunning()); // the task was released
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"New System 1"}));
    EXPECT_EQ(disk().multisounds.size(), poolBefore);
    EXPECT_EQ(disk().multisounds[0]->pcmData(), firstPcm);

    // And the next receive works again.
    emulator->resetToDemo();
    receive();
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"New System 1", "New System 2"}));
}
