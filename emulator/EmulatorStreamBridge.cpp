// SPDX-License-Identifier: GPL-3.0-or-later
#include "EmulatorStreamBridge.h"

#include "Dss1Emulator.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// One byte on a MIDI cable: 10 bits at 31250 baud.
constexpr std::chrono::microseconds kByteTime{320};
// Answer bytes are written in pieces this long (about 2.6 ms of wire time) when throttled.
constexpr std::size_t kPacedPiece = 8;
// How long to wait before looking again at a far end that has gone away.
constexpr std::chrono::milliseconds kHangUpRetry{20};

} // namespace

EmulatorStreamBridge::EmulatorStreamBridge(Dss1Emulator& emulator, int fd) : emulator_(emulator), fd_(fd) {}

EmulatorStreamBridge::~EmulatorStreamBridge()
{
    stop();
}

void EmulatorStreamBridge::start()
{
    if (running())
        return;
    // pipe and fcntl rather than pipe2, which not every POSIX system has.
    if (::pipe(wake_) != 0)
        throw std::runtime_error(std::string("Cannot start the emulator bridge: ") + std::strerror(errno));
    for (const int end : wake_) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    savedFlags_ = ::fcntl(fd_, F_GETFL);
    if (savedFlags_ != -1)
        ::fcntl(fd_, F_SETFL, savedFlags_ | O_NONBLOCK);
    stopping_ = false;
    inputClock_ = Clock::now();
    thread_ = std::thread([this] { run(); });
}

void EmulatorStreamBridge::stop()
{
    if (!running())
        return;
    stopping_ = true;
    const std::uint8_t byte = 1;
    [[maybe_unused]] const auto written = ::write(wake_[1], &byte, 1);
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
    wake_[0] = wake_[1] = -1;
    if (savedFlags_ != -1)
        ::fcntl(fd_, F_SETFL, savedFlags_);
}

bool EmulatorStreamBridge::waitUntil(Clock::time_point deadline)
{
    for (;;) {
        if (stopping_)
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (left == 0) {
            // Less than poll's millisecond resolution: a stop is seen once this short wait is over.
            std::this_thread::sleep_until(deadline);
            continue;
        }
        pollfd wake{wake_[0], POLLIN, 0};
        ::poll(&wake, 1, static_cast<int>(left));
    }
}

bool EmulatorStreamBridge::writeAll(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        if (stopping_)
            return false;
        const ssize_t n = ::write(fd_, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false; // the far end has gone: what it would have read is dropped
        std::array<pollfd, 2> fds{{{fd_, POLLOUT, 0}, {wake_[0], POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return false;
        if (fds[0].revents & (POLLERR | POLLNVAL))
            return false;
    }
    return true;
}

void EmulatorStreamBridge::writeAnswer(const std::vector<std::uint8_t>& answer, bool throttled)
{
    if (!throttled) {
        writeAll(answer.data(), answer.size());
        return;
    }
    // The answer starts leaving the instrument once the request has been received; byte i has left
    // (i + 1) byte times later.
    const auto begin = std::max(Clock::now(), inputClock_);
    for (std::size_t sent = 0; sent < answer.size();) {
        const std::size_t piece = std::min(kPacedPiece, answer.size() - sent);
        if (!waitUntil(begin + kByteTime * static_cast<long>(sent + piece)))
            return;
        if (!writeAll(answer.data() + sent, piece))
            return;
        sent += piece;
    }
}

void EmulatorStreamBridge::run()
{
    std::array<std::uint8_t, 4096> buffer{};
    while (!stopping_) {
        std::array<pollfd, 2> fds{{{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0 || (fds[0].revents & POLLNVAL))
            return;
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0) {
            // End of stream or EIO: a pty master reads so while no one holds its slave open.
            if (!waitUntil(Clock::now() + kHangUpRetry))
                return;
            continue;
        }
        const bool throttled = emulator_.throttled();
        if (throttled) {
            // The bytes arrive over a 31250-baud line: the last of them is in only n byte times later.
            inputClock_ = std::max(Clock::now(), inputClock_) + kByteTime * static_cast<long>(n);
            if (!waitUntil(inputClock_))
                return;
        }
        const auto answer = emulator_.receive(buffer.data(), static_cast<std::size_t>(n));
        if (!answer.empty())
            writeAnswer(answer, throttled);
    }
}
