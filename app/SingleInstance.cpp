// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "HandOverMessage.h"

#ifndef _WIN32

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const std::string kAck = "ok\n";
// A command line is a few paths; anything longer is not a Tabrel start.
constexpr std::size_t kMaxMessage = 1 << 20;
constexpr int kIoTimeoutMs = 3000;

// A folder of this user's that nobody else can write to (so nobody else can plant the socket).
bool privateFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int r;
    do
        r = ::poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (events | POLLHUP)) != 0;
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (!waitFor(fd, POLLOUT, kIoTimeoutMs))
            return false;
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Everything up to the peer's end of writing, at most `limit` bytes; nullopt-like false on a
// time-out or an error.
bool readAll(int fd, std::string& out, std::size_t limit)
{
    char buffer[4096];
    for (;;) {
        if (!waitFor(fd, POLLIN, kIoTimeoutMs))
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out.size() + static_cast<std::size_t>(n) > limit)
            return false;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool fillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

std::string SingleInstance::defaultFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        std::string folder = runtime;
        // Room for "/tabrel-KEY.sock" in a socket address (108 bytes on Linux).
        if (privateFolder(folder) && folder.size() < 60)
            return folder;
    }
    const std::string fallback = "/tmp/tabrel-" + std::to_string(::geteuid());
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return privateFolder(fallback) ? fallback : std::string();
}

std::string SingleInstance::displayKey(const char* display)
{
    std::string name = display != nullptr && display[0] != '\0' ? display : ":0.0";
    // host:display.screen -> host:display
    if (const auto colon = name.rfind(':'); colon != std::string::npos)
        if (const auto dot = name.find('.', colon); dot != std::string::npos)
            name.erase(dot);
    std::string key;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '_' || c == '.';
        key += plain ? c : '_';
    }
    return key.substr(0, 40);
}

SingleInstance::SingleInstance(std::string folder, std::string key)
{
    if (!folder.empty()) {
        lockPath = folder + "/tabrel-" + key + ".lock";
        socketPath = folder + "/tabrel-" + key + ".sock";
    }
}

SingleInstance::~SingleInstance()
{
    if (listener.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &stop, 1);
        listener.join();
    }
    // The socket goes before the lock, so a start that takes the lock next binds a fresh one.
    if (socketBound)
        ::unlink(socketPath.c_str());
    closeFd(listenFd);
    closeFd(wakeRead);
    closeFd(wakeWrite);
    closeFd(lockFd);
}

bool SingleInstance::tryLock()
{
    if (lockFd < 0)
        lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return false;
    int r;
    do
        r = ::flock(lockFd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

bool SingleInstance::tryHandOver(const std::vector<std::string>& arguments)
{
    sockaddr_un address;
    if (!fillAddress(socketPath, address))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const std::string message = handOverMessage(arguments);
    std::string reply;
    const bool done = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                      && writeAll(fd, message) && ::shutdown(fd, SHUT_WR) == 0 && readAll(fd, reply, 64)
                      && reply == kAck;
    closeFd(fd);
    return done;
}

SingleInstance::Role SingleInstance::claim(const std::vector<std::string>& arguments, int timeoutMs)
{
    if (lockPath.empty())
        return Role::alone;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (tryLock())
            return Role::first;
        if (lockFd < 0)
            return Role::alone; // the lock file cannot be made: nothing to coordinate with
        if (tryHandOver(arguments))
            return Role::handedOver;
        if (std::chrono::steady_clock::now() >= end)
            return Role::alone;
        ::usleep(100 * 1000);
    }
}

bool SingleInstance::listen(Handler onHandOver)
{
    sockaddr_un address;
    if (lockFd < 0 || listener.joinable() || !fillAddress(socketPath, address))
        return false;
    // Holding the lock makes any socket file there a leftover of an instance that is gone.
    ::unlink(socketPath.c_str());
    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return false;
    if (::bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        closeFd(listenFd);
        return false;
    }
    socketBound = true;
    ::chmod(socketPath.c_str(), 0600);
    int pipeFds[2];
    if (::listen(listenFd, 8) != 0 || ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    wakeRead = pipeFds[0];
    wakeWrite = pipeFds[1];
    handler = std::move(onHandOver);
    listener = std::thread([this] { serve(); });
    return true;
}

void SingleInstance::serve()
{
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
#ifdef SO_PEERCRED
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
            closeFd(client);
            continue;
        }
#endif
        std::string message;
        std::optional<std::vector<std::string>> arguments;
        if (readAll(client, message, kMaxMessage) && (arguments = parseHandOverMessage(message))) {
            if (handler)
                handler(std::move(*arguments));
            writeAll(client, kAck);
        }
        closeFd(client);
    }
}

#else // _WIN32

std::string SingleInstance::defaultFolder()
{
    return {};
}
std::string SingleInstance::displayKey(const char*)
{
    return {};
}
SingleInstance::SingleInstance(std::string, std::string) {}
SingleInstance::~SingleInstance() = default;
SingleInstance::Role SingleInstance::claim(const std::vector<std::string>&, int)
{
    return Role::alone;
}
bool SingleInstance::listen(Handler)
{
    return false;
}

#endif
