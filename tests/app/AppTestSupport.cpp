// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"

#include "Settings.h"

#include <stdlib.h>

// Runs the app's window in a test without a user: dialogs take their answers from queues that the
// test fills beforehand, and what was asked is recorded for it to check. A dialog that finds its
// queue empty fails the test but still returns a harmless answer, so the run does not hang. The
// fixture builds the window over an emulated DSS-1, and its helpers queue an answer first, then
// click and run the message loop. Answers left over at the end fail the test too.
bool ScriptedDialogs::askQuestion(const juce::String& title, const juce::String& message,
                                  const juce::String& button1, const juce::String& button2, juce::Component*,
                                  DefaultButton defaultButton)
{
    questions.push_back({title, message, button1, button2, defaultButton});
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << title << " / " << message;
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedDialogs::showInfo(const juce::String& title, const juce::String& message)
{
    infos.push_back({title, message, "OK", {}});
}

int ScriptedDialogs::runCustom(juce::AlertWindow& window)
{
    customTitles.push_back(window.getName());
    if (customAnswers.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << window.getName();
        return 0;
    }
    // Taken off the queue before it runs, so that a further dialog opened from within it finds the
    // next answer at the front.
    auto answer = std::move(customAnswers.front());
    customAnswers.pop_front();
    return answer(window);
}

std::optional<juce::File> ScriptedDialogs::nextFile(FileRequest request)
{
    fileRequests.push_back(request);
    if (files.empty()) {
        ADD_FAILURE() << "unexpected file chooser: " << request.title;
        return std::nullopt;
    }
    auto file = files.front();
    files.pop_front();
    return file;
}

std::optional<juce::File> ScriptedDialogs::chooseFileToOpen(const juce::String& title, const juce::File& initial,
                                                            const juce::String& patterns)
{
    return nextFile({title, initial, patterns, false, true});
}

std::vector<juce::File> ScriptedDialogs::chooseFilesToOpen(const juce::String& title, const juce::File& initial,
                                                          const juce::String& patterns, bool)
{
    // Recorded here because this chooser draws on fileLists, not on the files queue that nextFile
    // serves. An empty list in the queue stands for a cancelled chooser; an empty queue is a
    // failure.
    fileRequests.push_back({title, initial, patterns, false, true});
    if (fileLists.empty()) {
        ADD_FAILURE() << "unexpected file chooser: " << title;
        return {};
    }
    std::vector<juce::File> chosen = std::move(fileLists.front());
    fileLists.pop_front();
    return chosen;
}

std::optional<juce::File> ScriptedDialogs::chooseFileToSave(const juce::String& title, const juce::File& initial,
                                                            const juce::String& patterns, bool nativeDialog)
{
    return nextFile({title, initial, patterns, true, nativeDialog});
}

// The condition is tested before the clock, so one that holds already returns true without running
// the loop. Between tests the message loop runs for 10 ms at a time, which lets posted messages
// and timers do the work being waited for.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!condition()) {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

void pump(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

// The image is a copy of its own, so it stays usable after the local emulator is gone.
SystemImage demoImage(const std::string& name)
{
    Dss1Emulator emulator;
    SystemImage image = emulator.system();
    image.name = name;
    return image;
}

juce::File uniqueTempDirectory(const char* prefix)
{
    // mkdtemp: tests run in parallel processes, and a name merely checked to be free may be taken
    // by another process before it is created.
    std::string path = (juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName() + "/" + prefix +
                        "-XXXXXX").toStdString();
    // mkdtemp writes the chosen letters over the X's in path's own buffer, so path names the new
    // folder afterwards. On failure the empty File makes the caller's isDirectory check fail.
    if (mkdtemp(path.data()) == nullptr)
        return {};
    return juce::File(path);
}

void AppTest::SetUp()
{
    dir = uniqueTempDirectory("tabrel-app-test");
    ASSERT_TRUE(dir.isDirectory());
    emulator = std::make_shared<Dss1Emulator>();
    // The drivers must exist before makeContent, which hands the content a reference to them.
    drivers = makeDefaultMidiDrivers(emulatorBackend(emulator), false);
    makeContent();
}

void AppTest::makeContent()
{
    // The old content goes first, since it was given a plain pointer to the command manager
    // replaced on the next line. Calling this again within a test starts a new window on the same
    // folder, settings file and emulator.
    content.reset();
    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    content = std::make_unique<MainContentComponent>(
        commandManager.get(), ContentServices{*drivers, dialogs, dir.getChildFile("Tabrel").getChildFile("Tabrel.config"), &audio});
    commandManager->registerAllCommandsForTarget(content.get());
    commandManager->setFirstCommandTarget(content.get());
}

void AppTest::TearDown()
{
    // Taken down in the reverse order of use: the content still refers to the command manager and
    // the drivers. The folder is deleted only once the content is gone.
    content.reset();
    commandManager.reset();
    drivers.reset();
    dir.deleteRecursively();
    EXPECT_TRUE(dialogs.answers.empty()) << "questions expected but not asked";
    EXPECT_TRUE(dialogs.files.empty()) << "file choosers expected but not shown";
    EXPECT_TRUE(dialogs.fileLists.empty()) << "file choosers expected but not shown";
    EXPECT_TRUE(dialogs.customAnswers.empty()) << "dialogs expected but not shown";
}

void AppTest::click(juce::Button& button)
{
    // triggerClick only posts the click, so the button's action runs while the loop is pumped.
    button.triggerClick();
    pump(30);
}

void AppTest::useEmulator()
{
    content->settings().setValue(SettingsKeys::midiInDevice, "DSS-1 Emulator");
    content->settings().setValue(SettingsKeys::midiOutDevice, "DSS-1 Emulator");
}

void AppTest::newDisk()
{
    // The click must raise a question: this answer would otherwise stay queued and fail the test
    // in TearDown.
    dialogs.answers.push_back(true);
    click(button("newButton"));
    ASSERT_NE(content->currentDisk(), nullptr);
}

void AppTest::waitForTransfer()
{
    // A fatal failure here returns from this function only; the calling test goes on unless it
    // checks for it.
    ASSERT_TRUE(pumpUntil([this] { return !content->transferRunning(); })) << "transfer did not end";
}

void AppTest::receive()
{
    click(button("receiveButton"));
    waitForTransfer();
}

// Builds and saves a Disk of its own, so the Disk open in the window is not touched.
juce::File AppTest::writeDiskFile(const juce::String& fileName, const std::vector<std::string>& systemNames,
                                  const std::string& diskName)
{
    Disk saved(diskName);
    for (const auto& name : systemNames)
        saved.addSystem(demoImage(name));
    const juce::File file = dir.getChildFile(fileName);
    saved.save(file.getFullPathName().toStdString());
    return file;
}

void AppTest::open(const juce::File& file)
{
    // The chooser takes its answer during the click, so the file must be queued before it.
    dialogs.files.push_back(file);
    click(button("openButton"));
}

std::vector<std::string> AppTest::listedNames()
{
    std::vector<std::string> names;
    auto* model = list().getModel();
    // The number of rows comes from the list on screen and the names from the Disk, so a list that
    // was not refreshed after a change gives a result of the wrong length. A Disk must be open if
    // the list has rows.
    for (int row = 0; row < model->getNumRows(); ++row)
        names.push_back(content->currentDisk()->systemName(static_cast<unsigned>(row)));
    return names;
}
