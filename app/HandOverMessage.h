// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a later start of Tabrel sends the running instance (SingleInstance.h): a magic line, then
// each argument ended by a 0x00 byte. Kept apart from the socket so that it can be fuzzed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string handOverMessage(const std::vector<std::string>& arguments);

// The arguments of a hand-over; nothing when the bytes do not start as one. Bytes after the last
// 0x00 (an argument cut short) are not an argument.
std::optional<std::vector<std::string>> parseHandOverMessage(std::string_view message);
