// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Environment variables set by tests, on POSIX systems and on Windows.

#include <cstdlib>
#include <filesystem>
#include <string>

// The variable that names the system's temporary directory (Windows reads TMP first).
#ifdef _WIN32
inline constexpr const char* kTempDirectoryVariable = "TMP";
#else
inline constexpr const char* kTempDirectoryVariable = "TMPDIR";
#endif

inline void setEnvironment(const char* name, const std::string& value)
{
#ifdef _WIN32
    // Both of the C runtime's copies (narrow and wide), and with them the system's.
    _putenv_s(name, value.c_str());
    // The value is UTF-8, as every narrow string of the program.
    _wputenv_s(std::filesystem::path(name).wstring().c_str(),
               std::filesystem::path(std::u8string(value.begin(), value.end())).wstring().c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

inline void unsetEnvironment(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, ""); // an empty value removes the variable
    _wputenv_s(std::filesystem::path(name).wstring().c_str(), L"");
#else
    unsetenv(name);
#endif
}
