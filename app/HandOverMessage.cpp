// SPDX-License-Identifier: GPL-3.0-or-later
#include "HandOverMessage.h"

namespace {
// Packs a start's arguments into one byte string and unpacks them, both ways sharing this prefix
// and a 0x00 after each argument, so empty arguments survive.
constexpr std::string_view kMagic = "TABREL-START 1\n";
} // namespace

std::string handOverMessage(const std::vector<std::string>& arguments)
{
    std::string message(kMagic);
    for (const auto& argument : arguments) {
        message += argument;
        message.push_back('\0');
    }
    return message;
}

std::optional<std::vector<std::string>> parseHandOverMessage(std::string_view message)
{
    // A message shorter than the prefix yields a shorter substr, which compares unequal without
    // throwing.
    if (message.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    std::vector<std::string> arguments;
    std::size_t at = kMagic.size();
    while (at < message.size()) {
        const auto end = message.find('\0', at);
        if (end == std::string_view::npos)
            break;
        arguments.emplace_back(message.substr(at, end - at));
        at = end + 1;
    }
    return arguments;
}
