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
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

inline void unsetEnvironment(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, ""); // an empty value removes the variable
#else
    unsetenv(name);
#endif
}
