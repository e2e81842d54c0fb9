// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExportArchive.h"
#include "Multisound.h"
#include "TransferClock.h"

#include <atomic>
#include <cstdint>
#include <string>

// The transfer's progress callback for the command line: a progress bar with the app's status
// text on standard error when it is a terminal, nothing otherwise. Returns false once `cancel`
// is set (Ctrl+C), which stops the transfer as the app's Cancel button does.
// A bar left unfinished (the transfer failed or was stopped) ends its line once the callback and
// every copy of it are gone, so that what follows starts on a line of its own.
ProgressCallback terminalProgress(const std::atomic<bool>& cancel);
// A transfer's bar, with the time left at MIDI speed after the status text once the clock knows it.
ProgressCallback terminalProgress(const std::atomic<bool>& cancel, TransferClock clock);
// The bar itself, for a transfer that works out its own time left (a Send as chosen).
TimedProgressCallback timedTerminalProgress(const std::atomic<bool>& cancel);

// The exports' progress on the same bar, with the same cancel: once the bar's callback asks to
// stop (Ctrl+C), the export's next step throws "Cancelled.", and the export removes what it had
// written. A step that finishes the export is never stopped: its archive is in place.
ExportProgress exportProgress(ProgressCallback bar);

// The bar and the status text as drawn. Bytes of the text outside printable ASCII show as '?':
// names come from the instrument and from files, and must not reach the terminal as control
// sequences. A time left follows the text (its trailing spaces left out) after " - ".
std::string progressBarLine(const std::string& text, std::uint32_t current, std::uint32_t total,
                            const std::string& timeLeft = {});

// Whether standard error (input) is a terminal that a person reads (types on). On Windows only a
// console counts: the C runtime's isatty is also true for the NUL device.
bool stderrIsTerminal();
bool stdinIsTerminal();

// A status on the bar's line before any work is done (a wait), on a terminal only, and its
// removal once the wait is over, so that what follows starts on that line.
void showWaitingStatus(const std::string& text);
void clearWaitingStatus();

// Sets the flag on SIGINT and SIGTERM while alive; the previous handlers come back afterwards.
// On Windows: on Ctrl+C and Ctrl+Break, and when the console window is closed, which gives the
// command a few seconds to stop cleanly before the system ends it.
class CancelOnInterrupt {
public:
    CancelOnInterrupt();
    ~CancelOnInterrupt();
    CancelOnInterrupt(const CancelOnInterrupt&) = delete;
    CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;

    const std::atomic<bool>& flag() const;
};
