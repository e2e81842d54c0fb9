#pragma once

#include <filesystem>
#include <string>

// Paths travel through the program as UTF-8 narrow strings.
std::filesystem::path utf8Path(const std::string& text);
std::string pathUtf8(const std::filesystem::path& path);
