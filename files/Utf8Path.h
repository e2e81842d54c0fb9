// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

// Paths travel through the program as UTF-8 narrow strings. On Windows, text that is not UTF-8
// is read in the ANSI code page (as a narrow Windows program names its files) instead of refused.
std::filesystem::path utf8Path(const std::string& text);
std::string pathUtf8(const std::filesystem::path& path);

// The path to open or create a file by. On Windows it is absolute and, when longer than the
// classic 260 characters, in the \\?\ form that the wide file functions take at any length.
std::filesystem::path openablePath(const std::string& text);
