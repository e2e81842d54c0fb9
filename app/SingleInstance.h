// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// One Tabrel per user and display. The first start on a display takes a lock file in the user's
// runtime folder and listens on a local socket beside it; a later start on the same display hands
// its command line over through that socket and ends, and the running instance brings its window
// to the front (and opens a file given on the command line). Starts on other displays, or of other
// users, never see each other's lock.
//
// Kernel locks (flock) die with their process, so a Tabrel that crashed or was killed leaves nothing
// that blocks the next start; a socket file left behind is replaced by the next first instance.
// Not available on Windows, where the framework's own instance hand-over is used.
class SingleInstance {
public:
    enum class Role {
        first,      // this process is the instance: it holds the lock and listens
        handedOver, // the running instance took the command line; this process should end
        alone,      // no hand-over possible (an instance holds the lock but does not answer, or the
                    // lock cannot be made): this process runs on without one rather than vanish
    };
    // Runs on the listener's thread, once per hand-over, with the other start's arguments.
    using Handler = std::function<void(std::vector<std::string>)>;

    // The folder for the lock and the socket: $XDG_RUNTIME_DIR when it is an absolute path to a
    // folder of this user's that others cannot write to, else /tmp/tabrel-UID (made 0700).
    // Empty when neither can be had.
    static std::string defaultFolder();
    // The display part of the names: DISPLAY without its screen number (":1.0" and ":1" are one
    // display; JUCE takes ":0.0" when DISPLAY is empty), reduced to file-name characters.
    static std::string displayKey(const char* display);

    // folder/KEY.lock and folder/KEY.sock; nothing is touched until claim.
    SingleInstance(std::string folder, std::string key);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock or hands `arguments` over to its holder, retrying for up to timeoutMs while the
    // holder is still starting (it holds the lock but does not listen yet) or just ending.
    Role claim(const std::vector<std::string>& arguments, int timeoutMs = 5000);

    // First instance only (the lock's holder): listens for later starts until destruction. False
    // without the lock (a start that runs alone leaves the running instance's socket alone) or when
    // the socket cannot be made (later starts then run alone). Each hand-over has a deadline to
    // arrive whole, and several are served side by side: a client that sends nothing delays no other.
    bool listen(Handler handler);

private:
    bool tryLock();
    bool tryHandOver(const std::vector<std::string>& arguments);
    void serve();

    std::string lockPath, socketPath;
    int lockFd = -1;
    bool locked = false; // this process holds the lock
    int listenFd = -1;
    int wakeRead = -1, wakeWrite = -1;
    bool socketBound = false;
    Handler handler;
    std::thread listener;
};
