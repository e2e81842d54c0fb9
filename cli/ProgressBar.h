#pragma once

#include "Multisound.h"

#include <atomic>

// The transfer's progress callback for the command line: a progress bar with the app's status
// text on standard error when it is a terminal, nothing otherwise. Returns false once `cancel`
// is set (Ctrl+C), which stops the transfer as the app's Cancel button does.
ProgressCallback terminalProgress(const std::atomic<bool>& cancel);

// Sets the flag on SIGINT and SIGTERM while alive; the previous handlers come back afterwards.
class CancelOnInterrupt {
public:
    CancelOnInterrupt();
    ~CancelOnInterrupt();
    CancelOnInterrupt(const CancelOnInterrupt&) = delete;
    CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;

    const std::atomic<bool>& flag() const;
};
