// SPDX-License-Identifier: GPL-3.0-or-later
// The send thread that lets the output port give up on a backend whose send blocks.
#include "SendThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

auto soon(std::chrono::milliseconds wait = 2000ms)
{
    return SendThread::Clock::now() + wait;
}

TEST(SendThread, SendsInOrderAndReportsTheBackendsResult)
{
    std::vector<Bytes> sent;
    SendThread sender([&](const Bytes& message) {
        sent.push_back(message);
        return message.front() != 0xEE; // the backend refuses this one
    });
    const Bytes first{0xF0, 1, 0xF7}, refused{0xEE}, last{0xC0, 0};
    ASSERT_TRUE(sender.start(first.data(), first.size()));
    EXPECT_TRUE(sender.waitSent(soon()));
    ASSERT_TRUE(sender.start(refused.data(), refused.size()));
    EXPECT_FALSE(sender.waitSent(soon()));
    EXPECT_TRUE(sender.failed());
    ASSERT_TRUE(sender.start(last.data(), last.size()));
    EXPECT_TRUE(sender.waitSent(soon()));
    EXPECT_EQ(sent, (std::vector<Bytes>{first, refused, last}));
}

// A backend that never returns from its send: the wait gives up, the next message is refused
// while the first is stuck, and destroying the sender does not wait for the backend.
TEST(SendThread, GivesUpOnASendThatNeverReturns)
{
    struct Latch {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        bool entered = false;
    };
    auto latch = std::make_shared<Latch>();
    const Bytes message{0xF0, 0x42, 0xF7};
    auto sender = std::make_unique<SendThread>([latch](const Bytes&) {
        std::unique_lock lock(latch->mutex);
        latch->entered = true;
        latch->opened.wait(lock, [&] { return latch->open; });
        return true;
    });
    ASSERT_TRUE(sender->start(message.data(), message.size()));
    EXPECT_FALSE(sender->waitSent(soon(100ms)));
    EXPECT_FALSE(sender->failed()); // not failed: still going
    {
        std::lock_guard lock(latch->mutex);
        EXPECT_TRUE(latch->entered);
    }
    EXPECT_FALSE(sender->start(message.data(), message.size()));
    const auto start = std::chrono::steady_clock::now();
    sender.reset(); // with its send still blocked
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    {
        std::lock_guard lock(latch->mutex);
        latch->open = true; // lets the thread left behind finish
    }
    latch->opened.notify_all();
}

TEST(SendThread, ExceptionInTheBackendIsAFailedSend)
{
    SendThread sender([](const Bytes&) -> bool { throw std::runtime_error("driver gone"); });
    const Bytes message{0xF0, 0xF7};
    ASSERT_TRUE(sender.start(message.data(), message.size()));
    EXPECT_FALSE(sender.waitSent(soon()));
    EXPECT_TRUE(sender.start(message.data(), message.size())); // and it takes the next message
}

} // namespace
