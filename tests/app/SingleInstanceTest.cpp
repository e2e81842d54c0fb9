// SPDX-License-Identifier: GPL-3.0-or-later
// One Tabrel per user and display: the lock, the hand-over of a later start's arguments, leftovers.
#include "AppTestSupport.h"

#include "SingleInstance.h"

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = uniqueTempDirectory("tabrel-instance");
        ASSERT_TRUE(dir.isDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }
    std::string folder() const { return dir.getFullPathName().toStdString(); }

    juce::File dir;
};

// What the listener received, waited for across threads.
struct Received {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::vector<std::string>> calls;

    SingleInstance::Handler handler()
    {
        return [this](std::vector<std::string> arguments) {
            const std::lock_guard lock(mutex);
            calls.push_back(std::move(arguments));
            arrived.notify_all();
        };
    }
};

} // namespace

TEST(SingleInstanceKey, IsTheDisplayWithoutItsScreenInFileNameCharacters)
{
    const struct {
        const char* display;
        const char* key;
    } cases[] = {
        {":0", "_0"},
        {":0.0", "_0"}, // one display, whatever screen
        {":1", "_1"},
        {"", "_0"},     // the framework opens ":0.0" when DISPLAY is empty
        {nullptr, "_0"},
        {"localhost:10.0", "localhost_10"},
        {"/tmp/launch-a/org.x:0", "_tmp_launch-a_org.x_0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display == nullptr ? "(unset)" : c.display);
        EXPECT_EQ(SingleInstance::displayKey(c.display), c.key);
    }
}

TEST_F(SingleInstanceTest, ALaterStartOnTheSameDisplayHandsItsArgumentsOver)
{
    SingleInstance first(folder(), "_5");
    ASSERT_EQ(first.claim({}), SingleInstance::Role::first);
    Received received;
    ASSERT_TRUE(first.listen(received.handler()));

    // Arguments of any bytes arrive as they were sent, in order; an empty command line too.
    const std::vector<std::vector<std::string>> starts = {{"/home/me/songs.dssdsk"}, {}, {"/a b/\xE9\n.DS1", "--x"}};
    for (const auto& arguments : starts) {
        SingleInstance later(folder(), "_5");
        EXPECT_EQ(later.claim(arguments, 2000), SingleInstance::Role::handedOver);
    }
    std::unique_lock lock(received.mutex);
    ASSERT_TRUE(received.arrived.wait_for(lock, std::chrono::seconds(5), [&] { return received.calls.size() == 3; }));
    EXPECT_EQ(received.calls, starts);

    // Another display (or another user's folder) is a lock of its own.
    SingleInstance elsewhere(folder(), "_6");
    EXPECT_EQ(elsewhere.claim({}), SingleInstance::Role::first);
}

TEST_F(SingleInstanceTest, AnInstanceThatIsGoneLeavesNothingThatBlocksTheNextStart)
{
    {
        SingleInstance gone(folder(), "_0");
        ASSERT_EQ(gone.claim({}), SingleInstance::Role::first);
        ASSERT_TRUE(gone.listen({}));
    }
    // A crashed instance leaves its socket file (and always its lock file) behind.
    std::ofstream(folder() + "/tabrel-_0.sock") << "stale";
    SingleInstance next(folder(), "_0");
    EXPECT_EQ(next.claim({"/x.dssdsk"}, 500), SingleInstance::Role::first);
    Received received;
    EXPECT_TRUE(next.listen(received.handler()));
    SingleInstance later(folder(), "_0");
    EXPECT_EQ(later.claim({}, 2000), SingleInstance::Role::handedOver);
}

TEST_F(SingleInstanceTest, AHolderThatDoesNotAnswerOrNoFolderLetsTheStartRunAlone)
{
    SingleInstance silent(folder(), "_0");
    ASSERT_EQ(silent.claim({}), SingleInstance::Role::first); // holds the lock, never listens

    SingleInstance later(folder(), "_0");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(later.claim({}, 300), SingleInstance::Role::alone);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    EXPECT_EQ(SingleInstance("", "_0").claim({}), SingleInstance::Role::alone);
    EXPECT_EQ(SingleInstance(folder() + "/missing", "_0").claim({}), SingleInstance::Role::alone);
}

TEST_F(SingleInstanceTest, AStartThatRanAloneLeavesTheRunningInstancesSocketAlone)
{
    // The running instance holds the lock but does not listen yet (it is still starting), so a later
    // start's claim times out and that start runs alone.
    SingleInstance first(folder(), "_0");
    ASSERT_EQ(first.claim({}), SingleInstance::Role::first);
    auto alone = std::make_unique<SingleInstance>(folder(), "_0");
    ASSERT_EQ(alone->claim({}, 200), SingleInstance::Role::alone);
    Received received;
    ASSERT_TRUE(first.listen(received.handler()));

    // Without the lock it must not listen: that would take the socket from the running instance
    // and remove it when it ends.
    EXPECT_FALSE(alone->listen({}));
    alone.reset();

    SingleInstance later(folder(), "_0");
    EXPECT_EQ(later.claim({"/later.dssdsk"}, 1000), SingleInstance::Role::handedOver);
    std::unique_lock lock(received.mutex);
    ASSERT_TRUE(received.arrived.wait_for(lock, std::chrono::seconds(5), [&] { return !received.calls.empty(); }));
    EXPECT_EQ(received.calls.back(), std::vector<std::string>{"/later.dssdsk"});
}

TEST_F(SingleInstanceTest, AClientThatSendsNothingOrDribblesDelaysNoOtherStartAndIsDropped)
{
    SingleInstance first(folder(), "_0");
    ASSERT_EQ(first.claim({}), SingleInstance::Role::first);
    Received received;
    ASSERT_TRUE(first.listen(received.handler()));

    const auto connectRaw = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder() + "/tabrel-_0.sock";
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        return fd;
    };
    const int silent = connectRaw();
    const int dribbling = connectRaw();
    ASSERT_EQ(::send(dribbling, "TABREL", 6, MSG_NOSIGNAL), 6);

    const auto start = std::chrono::steady_clock::now();
    SingleInstance later(folder(), "_0");
    EXPECT_EQ(later.claim({"/x.DS1"}, 5000), SingleInstance::Role::handedOver);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)); // before any deadline
    {
        std::unique_lock lock(received.mutex);
        ASSERT_TRUE(received.arrived.wait_for(lock, std::chrono::seconds(5), [&] { return !received.calls.empty(); }));
        EXPECT_EQ(received.calls.front(), std::vector<std::string>{"/x.DS1"});
    }

    // Both stuck clients are hung up on once their time is up, however they keep sending.
    for (int fd : {silent, dribbling}) {
        pollfd p{fd, POLLIN, 0};
        for (int i = 0; i < 12 && ::poll(&p, 1, 500) == 0; ++i)
            ::send(fd, "-", 1, MSG_NOSIGNAL);
        char byte;
        EXPECT_EQ(::recv(fd, &byte, 1, MSG_DONTWAIT), 0) << "still connected after the deadline";
        ::close(fd);
    }
    EXPECT_EQ(received.calls.size(), 1u);
}
