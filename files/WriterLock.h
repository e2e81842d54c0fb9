// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// How a writer's leftovers are told from work in progress. A writer holds an exclusive advisory
// lock (flock) on its temporary file or folder for as long as it works on it; the kernel drops
// the lock when the writer ends, however it ends (SIGKILL, a crash, a power cut), so a
// temporary file or folder that nobody holds belongs to a writer that is gone. A process id in
// the name would not do: ids are reused, and a file on a shared folder may be another
// machine's.

// Takes the lock on an open file or folder without waiting; false when another holds it or the
// file system offers no locks.
bool holdWriterLock(int fd);

// Whether fd still is the entry at path (same device and inode): a sweep may have removed the
// entry between its creation and the taking of its lock.
bool isStillAt(int fd, const std::string& path);

// Removes the file, or the folder with everything in it, at path when it belongs to this user,
// is a file (or a folder) and not a link, and no writer holds it. Returns whether it was removed.
// Errors are not reported: a leftover that cannot be removed now is tried again next time.
bool removeIfAbandoned(const std::string& path, bool folder);
