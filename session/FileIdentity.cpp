// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileIdentity.h"

#include "Utf8Path.h"

#include <sys/stat.h>

// Builds the identity from one stat call, which follows symbolic links; a failure of that call for
// whatever reason, not only a missing file, gives nullopt.
std::optional<FileIdentity> fileIdentity(const std::string& path)
{
    struct stat st {};
    if (::stat(utf8Path(path).c_str(), &st) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    identity.size = static_cast<std::uint64_t>(st.st_size);
#if defined(__APPLE__)
    // Apple's struct stat names its timespec member differently from the POSIX st_mtim.
    identity.modifiedSeconds = st.st_mtimespec.tv_sec;
    identity.modifiedNanoseconds = st.st_mtimespec.tv_nsec;
#else
    identity.modifiedSeconds = st.st_mtim.tv_sec;
    identity.modifiedNanoseconds = st.st_mtim.tv_nsec;
#endif
    return identity;
}
