// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawStreamPorts.h"

#include "SerialLine.h"
#include "ShownText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

int openStream(const std::string& path, int access)
{
    const int fd = ::open(path.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw MidiOpenError(openFailureFromErrno(error), shownName(path) + ": " + std::generic_category().message(error));
    }
    // A path mistyped into a port can name a user's file: the requests sent to it would overwrite
    // its first bytes. MIDI comes through devices, pipes and sockets only.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        ::close(fd);
        throw std::runtime_error("The path " + shownName(path) + " is not a MIDI device: a raw MIDI stream is a device, "
                                 "a pipe or a socket.");
    }
    return fd;
}

bool sameMode(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag
           && std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// Makes a pipe whose two ends are non-blocking and closed on exec (pipe2 is not everywhere).
bool makeWakePipe(int (&ends)[2])
{
    if (::pipe(ends) != 0)
        return false;
    for (const int fd : ends) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

} // namespace

const TerminalCalls& systemTerminalCalls()
{
    static const TerminalCalls calls{
        [](int fd, termios* mode) { return ::tcgetattr(fd, mode); },
        [](int fd, int when, const termios* mode) { return ::tcsetattr(fd, when, mode); },
        [](int fd) { return ::tcdrain(fd); },
        [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
        [](int fd) { return isSerialPort(fd); },
        [](int fd) { return setMidiBaudRate(fd); },
    };
    return calls;
}

void RawTerminalMode::makeRaw(int fd, const std::string& path)
{
    if (!::isatty(fd) || calls_->getAttributes(fd, &found_) != 0)
        return;
    termios mode = found_;
    ::cfmakeraw(&mode);
    // A serial MIDI adapter has no modem lines to wait for, and MIDI has no flow control: a line
    // left with RTS/CTS handshaking on would hold every byte back; its receiver must be on.
    mode.c_cflag |= CLOCAL | CREAD;
#ifdef CRTSCTS
    mode.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
#endif
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (calls_->setAttributes(fd, TCSANOW, &mode) != 0)
        return;
    // A serial port carries MIDI only at MIDI's own speed; a pseudo-terminal has no line speed
    // that matters, and a rawmidi device is no terminal at all.
    if (calls_->isSerialPort(fd) && !calls_->setMidiBaudRate(fd)) {
        calls_->setAttributes(fd, TCSANOW, &found_);
        throw std::runtime_error("The serial port " + shownName(path) + " cannot be set to MIDI's 31250 baud.");
    }
    if (calls_->getAttributes(fd, &raw_) != 0)
        return;
    applied_ = true;
}

void RawTerminalMode::restore(int fd)
{
    if (!applied_)
        return;
    applied_ = false;
    // Both directions drain: the input, opened on the same line, is closed first and puts the
    // mode back while the output's last bytes may still wait in the driver.
    while (calls_->drain(fd) != 0 && errno == EINTR) {
    }
    termios now{};
    if (calls_->getAttributes(fd, &now) == 0 && sameMode(now, raw_))
        calls_->setAttributes(fd, TCSANOW, &found_);
}

RawStreamInput::RawStreamInput(const std::string& path, const TerminalCalls& calls) : mode_(calls)
{
    fd_ = openStream(path, O_RDONLY);
    try {
        mode_.makeRaw(fd_, path);
    } catch (...) {
        ::close(fd_);
        throw;
    }
    int wake[2];
    if (!makeWakePipe(wake)) {
        const int error = errno;
        mode_.restore(fd_);
        ::close(fd_);
        throw MidiOpenError(openFailureFromErrno(error), std::generic_category().message(error));
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    reader_ = std::thread([this] { readLoop(); });
}

RawStreamInput::~RawStreamInput()
{
    const std::uint8_t byte = 0;
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &byte, 1);
    reader_.join();
    mode_.restore(fd_);
    ::close(fd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void RawStreamInput::readLoop()
{
    std::uint8_t buffer[4096];
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            lost_ = true;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents == 0)
            continue;
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            receiver_.deliver(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The other end has gone (a terminal's master closed, a device unplugged).
            lost_ = true;
            pollfd wakeOnly = {wakeRead_, POLLIN, 0};
            while (::poll(&wakeOnly, 1, -1) < 0 && errno == EINTR) {
            }
            return;
        }
    }
}

RawStreamOutput::RawStreamOutput(const std::string& path, const TerminalCalls& calls) : calls_(calls), mode_(calls)
{
    fd_ = openStream(path, O_WRONLY);
    try {
        mode_.makeRaw(fd_, path);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

RawStreamOutput::~RawStreamOutput()
{
    mode_.restore(fd_);
    ::close(fd_);
}

bool RawStreamOutput::send(const std::uint8_t* data, std::size_t size)
{
    // As long as the port waits for a message to go out: twice its wire time, at least 7 s.
    const auto limit = std::chrono::milliseconds(std::max<long>(7000, static_cast<long>(size * 0.64)));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = calls_.write(fd_, data + sent, size - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd out = {fd_, POLLOUT, 0};
        ::poll(&out, 1, static_cast<int>(left.count()));
    }
    return true;
}
