// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "HandOverMessage.h"

#ifndef _WIN32

#include <algorithm>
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

using Clock = std::chrono::steady_clock;

const std::string kAck = "ok\n";
// A command line is a few paths; anything longer is not a Tabrel start.
constexpr std::size_t kMaxMessage = 1 << 20;
// A later start waits this long for its whole exchange with the running instance.
constexpr int kIoTimeoutMs = 3000;
// The running instance gives each hand-over this long to arrive whole; a client that sends less
// (or nothing) is dropped then. Hand-overs are served side by side, so a stuck one delays no other.
constexpr int kHandOverDeadlineMs = 2000;
// Connections served at once; more wait in the listen queue.
constexpr std::size_t kMaxClients = 16;

// A folder of this user's that nobody else can write to (so nobody else can plant the socket).
bool privateFolder(const std::string& path)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a link to a folder fails the directory test.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // The -1 marks the descriptor as closed, so a second call does nothing.
    fd = -1;
}

int msUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60 * 1000));
}

bool waitFor(int fd, short events, Clock::time_point deadline)
{
    pollfd p{fd, events, 0};
    int r;
    do
        r = ::poll(&p, 1, msUntil(deadline));
    while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (events | POLLHUP)) != 0;
}

bool writeAll(int fd, const std::string& bytes, Clock::time_point deadline)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (!waitFor(fd, POLLOUT, deadline))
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

// Everything up to the peer's end of writing, at most `limit` bytes; false on the deadline or an error.
bool readAll(int fd, std::string& out, std::size_t limit, Clock::time_point deadline)
{
    char buffer[4096];
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline))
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
    // The terminating zero is copied too, so the path must be shorter than the field, not equal to
    // it.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A hand-over connection being read, with the time by which it must have arrived whole.
struct Client {
    int fd = -1;
    std::string message;
    Clock::time_point deadline;
};

bool fromThisUser([[maybe_unused]] int fd)
{
#ifdef SO_PEERCRED
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
#else
    return true;
#endif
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
    // An existing folder is accepted at this point, but it may belong to someone else, so
    // privateFolder decides below. An empty result makes claim answer alone.
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return privateFolder(fallback) ? fallback : std::string();
}

// Turns a display name into a piece of a file name, the same for all screens of a display.
// "a.b:1.0" loses ".0" and becomes "a.b_1"; the dot is sought after the last colon, so the host's
// dots stay. Null or empty gives "_0".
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
    // An empty folder leaves both paths empty, which claim takes as nothing to coordinate with.
    if (!folder.empty()) {
        lockPath = folder + "/tabrel-" + key + ".lock";
        socketPath = folder + "/tabrel-" + key + ".sock";
    }
}

SingleInstance::~SingleInstance()
{
    if (listener.joinable()) {
        // serve polls without a time limit, so this byte on the pipe is what ends it. The join
        // must come before the descriptors it uses are closed.
        const char stop = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &stop, 1);
        listener.join();
    }
    // The socket goes before the lock, so a start that takes the lock next binds a fresh one.
    // Only the lock's holder ever binds it: the socket removed here is this instance's own.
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
    locked = r == 0;
    return locked;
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
    const auto deadline = Clock::now() + std::chrono::milliseconds(kIoTimeoutMs);
    std::string reply;
    const bool done = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                      && writeAll(fd, message, deadline) && ::shutdown(fd, SHUT_WR) == 0
                      && readAll(fd, reply, 64, deadline) && reply == kAck;
    closeFd(fd);
    return done;
}

SingleInstance::Role SingleInstance::claim(const std::vector<std::string>& arguments, int timeoutMs)
{
    if (lockPath.empty())
        return Role::alone;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (tryLock())
            return Role::first;
        if (lockFd < 0)
            return Role::alone; // the lock file cannot be made: nothing to coordinate with
        if (tryHandOver(arguments))
            return Role::handedOver;
        if (Clock::now() >= end)
            return Role::alone;
        ::usleep(100 * 1000);
    }
}

bool SingleInstance::listen(Handler onHandOver)
{
    sockaddr_un address;
    // Without the lock the socket is another instance's: a start that runs alone must not take it.
    if (!locked || listener.joinable() || !fillAddress(socketPath, address))
        return false;
    // Holding the lock makes any socket file there a leftover of an instance that is gone.
    ::unlink(socketPath.c_str());
    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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
    std::vector<Client> clients;
    const auto drop = [](Client& client) { closeFd(client.fd); };
    for (;;) {
        std::vector<pollfd> fds = {{wakeRead, POLLIN, 0}, {listenFd, static_cast<short>(clients.size() < kMaxClients ? POLLIN : 0), 0}};
        int timeoutMs = -1;
        for (const Client& client : clients) {
            fds.push_back({client.fd, POLLIN, 0});
            const int left = msUntil(client.deadline);
            timeoutMs = timeoutMs < 0 ? left : std::min(timeoutMs, left);
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0)
            break;

        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& client = clients[i];
            if ((fds[2 + i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n > 0 && client.message.size() + static_cast<std::size_t>(n) <= kMaxMessage) {
                client.message.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // n == 0: the whole message is here.
            std::optional<std::vector<std::string>> arguments;
            if (n == 0 && (arguments = parseHandOverMessage(client.message))) {
                if (handler)
                    handler(std::move(*arguments));
                // Three bytes into an empty socket buffer: this never waits.
                [[maybe_unused]] const ssize_t sent = ::send(client.fd, kAck.data(), kAck.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            }
            drop(client);
        }
        const auto now = Clock::now();
        for (Client& client : clients)
            if (client.fd >= 0 && client.deadline <= now)
                drop(client);
        std::erase_if(clients, [](const Client& client) { return client.fd < 0; });

        if ((fds[1].revents & POLLIN) != 0)
            while (clients.size() < kMaxClients) {
                int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    break;
                if (!fromThisUser(fd)) {
                    closeFd(fd);
                    continue;
                }
                clients.push_back({fd, {}, Clock::now() + std::chrono::milliseconds(kHandOverDeadlineMs)});
            }
    }
    for (Client& client : clients)
        drop(client);
}

#else // _WIN32

// On Windows nothing is coordinated: the folder and key are empty, claim answers alone at once and
// listen refuses, so each start runs by itself.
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
