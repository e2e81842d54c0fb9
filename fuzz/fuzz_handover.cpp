// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over message a later start of Tabrel sends the running instance, on arbitrary bytes:
// any socket of the user's may send it. It is refused or read as arguments, which, sent on,
// read back the same; and the bytes of a message made from arguments read back as exactly them.
#include "HandOverMessage.h"

#include <cstdio>
#include <cstdlib>

#define require(condition)                                                                                              \
    do {                                                                                                                \
        if (!(condition)) {                                                                                             \
            std::fprintf(stderr, "The hand-over message breaks: %s\n", #condition);                                     \
            std::abort();                                                                                               \
        }                                                                                                               \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto arguments = parseHandOverMessage(bytes)) {
        for (const auto& argument : *arguments)
            require(argument.find('\0') == std::string::npos);
        require(parseHandOverMessage(handOverMessage(*arguments)) == arguments);
    }

    // The bytes as the arguments of a start, split at each 0x00 (an argument holds none).
    std::vector<std::string> arguments(1);
    for (const char c : bytes) {
        if (c == '\0')
            arguments.emplace_back();
        else
            arguments.back().push_back(c);
    }
    require(parseHandOverMessage(handOverMessage(arguments)) == arguments);
    return 0;
}
