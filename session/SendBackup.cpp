// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendBackup.h"

#include <algorithm>
#include <stdexcept>

namespace {

std::tm localTime(std::time_t when)
{
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &when);
#else
    localtime_r(&when, &parts);
#endif
    return parts;
}

} // namespace

std::string backupSystemName(const Disk& disk, std::time_t now)
{
    const std::tm parts = localTime(now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &parts);
    const std::string base = std::string("Backup ") + stamp;
    const std::vector<std::string> names = disk.systemNames();
    const auto taken = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    std::string name = base;
    for (int n = 2; taken(name); ++n)
        name = base + " (" + std::to_string(n) + ")";
    return name;
}

void checkBackupCanBeKept(const DiskSession& session)
{
    if (session.path().empty())
        throw std::runtime_error("The Disk has no file to keep the backup in. Save the Disk to a file first.");
    if (session.saveNeedsNewName())
        throw std::runtime_error("The Disk comes from a DSS-1 floppy set, which Tabrel only reads, and cannot keep the "
                                 "backup. Save the Disk to a Disk file first.");
}

std::string keepBackup(DiskSession& session, SystemImage backup, std::time_t now)
{
    checkBackupCanBeKept(session);
    const bool wasModified = session.disk().modified;
    const std::string name = backupSystemName(session.disk(), now);
    const unsigned row = session.addReceived(std::move(backup), name);
    try {
        session.save();
    } catch (...) {
        // The instrument is left as it is, so the backup is not needed: the Disk goes back to how
        // it was, its pool included (the multisounds that came with the backup alone go with it).
        session.disk().removeSystemAt(row);
        session.disk().modified = wasModified;
        throw;
    }
    return name;
}
