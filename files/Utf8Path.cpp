// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8Path.h"

#ifdef _WIN32
#include "WindowsFile.h"
#endif

std::filesystem::path utf8Path(const std::string& text)
{
#ifdef _WIN32
    // Text that is not UTF-8 (the names of a floppy's directory, which may be any bytes) is read
    // in the ANSI code page, as the file functions read it, where the standard library's own
    // conversion would throw.
    return std::filesystem::path(windowsfile::wideFromUtf8(text));
#else
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#endif
}

std::string pathUtf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path openablePath(const std::string& text)
{
#ifdef _WIN32
    return std::filesystem::path(windowsfile::widePath(text));
#else
    return utf8Path(text);
#endif
}
