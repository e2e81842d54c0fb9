// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

// A pseudo-terminal pair for the raw byte-stream backend: the test holds the master, the code
// under test opens the slave by its path. The path is empty when the system has none to give.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            slave_ = ::ptsname(master_);
    }
    ~PseudoTerminal()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master() const { return master_; }
    void closeMaster()
    {
        ::close(master_);
        master_ = -1;
    }
    const std::string& slavePath() const { return slave_; }

private:
    int master_ = -1;
    std::string slave_;
};
