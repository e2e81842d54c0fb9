#pragma once

// What SafeOutput.cpp shares with the system-specific halves of the service
// (SafeOutputPosix.cpp, SafeOutputWindows.cpp).

#include <cstdint>
#include <string>

#include <cerrno>

namespace safeoutput {

// The part of path before its file name, separator included ("" for a bare name), and the name.
std::string directoryPart(const std::string& path);
std::string namePart(const std::string& path);

// The temporary file's name beside a target of that name, from a random draw.
std::string temporaryName(const std::string& targetName, std::uint64_t random);

// The error code of a failed allocation, as the system's half reports its codes (errno on POSIX
// systems, the Windows error codes on Windows).
#ifdef _WIN32
inline constexpr int kOutOfMemory = 8; // ERROR_NOT_ENOUGH_MEMORY
#else
inline constexpr int kOutOfMemory = ENOMEM;
#endif

} // namespace safeoutput
