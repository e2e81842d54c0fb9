// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendThread.h"

#include <condition_variable>
#include <mutex>
#include <optional>

// Lets a caller hand a message to a worker thread and wait for the outcome up to a deadline. Both
// sides hold this state through a shared pointer, so the worker can outlive its SendThread, and
// its mutex guards the fields that change. A message goes from pending to sending to finished.
// Before the first one the state reads as finished and succeeded, so a wait returns true at once.
struct SendThread::State {
    explicit State(SendFunction function) : send(std::move(function)) {}

    SendFunction send;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::vector<std::uint8_t>> pending;
    bool sending = false;
    bool finished = true;
    bool succeeded = true;
    bool stopping = false;
};

SendThread::SendThread(SendFunction send) : state_(std::make_shared<State>(std::move(send)))
{
    thread_ = std::thread([state = state_] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->changed.wait(lock, [&] { return state->stopping || state->pending.has_value(); });
            // Stopping wins over a pending message: one not yet taken up is dropped.
            if (state->stopping)
                return;
            const std::vector<std::uint8_t> message = std::move(*state->pending);
            state->pending.reset();
            state->sending = true;
            // Unlocked during the send, so that waits can time out and the destructor can set
            // stopping while the send blocks.
            lock.unlock();
            bool ok = false;
            try {
                ok = state->send(message);
            } catch (...) {
                ok = false;
            }
            lock.lock();
            state->sending = false;
            state->succeeded = ok;
            state->finished = true;
            state->changed.notify_all();
        }
    });
}

SendThread::~SendThread()
{
    bool stuck = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        // Read under the same lock that sets stopping: when false, the worker cannot begin another
        // send, so the join has none to wait for.
        stuck = state_->sending;
    }
    state_->changed.notify_all();
    if (stuck)
        thread_.detach();
    else
        thread_.join();
}

bool SendThread::start(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(state_->mutex);
    if (state_->sending || state_->pending)
        return false;
    state_->pending.emplace(data, data + size);
    state_->finished = false;
    state_->changed.notify_all();
    return true;
}

bool SendThread::waitSent(Clock::time_point until)
{
    std::unique_lock lock(state_->mutex);
    if (!state_->changed.wait_until(lock, until, [&] { return state_->finished; }))
        return false;
    return state_->succeeded;
}

bool SendThread::failed()
{
    std::lock_guard lock(state_->mutex);
    return state_->finished && !state_->succeeded;
}
