#pragma once

// Environment variables set by tests, on POSIX systems and on Windows.

#include <cstdlib>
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
    _wputenv_s(std::wstring(name, name + std::char_traits<char>::length(name)).c_str(),
               std::wstring(value.begin(), value.end()).c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

inline void unsetEnvironment(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, ""); // an empty value removes the variable
    _wputenv_s(std::wstring(name, name + std::char_traits<char>::length(name)).c_str(), L"");
#else
    unsetenv(name);
#endif
}
