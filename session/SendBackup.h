// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DiskSession.h"

#include <ctime>
#include <string>

// Backup before a Send: what the DSS-1 holds is received first and kept in the Disk, saved to its
// file, before anything overwrites it. Both faces call this; the receive itself is theirs (it runs
// on the app's task thread, in the command's process).

// The second line of every backup that failed: nothing was sent.
inline constexpr const char* kBackupFailedLine = "The DSS-1 could not be backed up, so nothing was sent to it.";

// "Backup YYYY-MM-DD HH:MM" in local time at `now`; while a System of the Disk bears that name,
// " (2)", " (3)" ... is added, the first number free.
std::string backupSystemName(const Disk& disk, std::time_t now);

// Throws, with the user's text, when the Disk has no Disk file that a backup could be saved to: it
// has none yet, or it came from a DSS-1 floppy set, which is only read. Asked before the backup's
// receive starts, so that nobody waits minutes for a backup that cannot be kept.
void checkBackupCanBeKept(const DiskSession& session);

// Adds the received image at the end of the Disk under backupSystemName and saves the Disk to its
// file (DiskSession::save, with its rules). Returns the name. Throws std::runtime_error with the
// user's text, the Disk as it was before, when checkBackupCanBeKept refuses, when the Disk refuses the
// System (a different multisound of one of its names is in the Disk already) or when the save fails.
std::string keepBackup(DiskSession& session, SystemImage backup, std::time_t now);
