// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineAnswer.h"

#include "TabrelVersion.h"

std::optional<std::string> commandLineAnswer(const std::vector<std::string>& arguments)
{
    for (const auto& argument : arguments) {
        if (argument == "--version")
            return std::string("Tabrel " TABREL_VERSION "\n");
        if (argument == "--help" || argument == "-h")
            return std::string(
                "Usage: Tabrel [FILE]\n"
                "The librarian for the Korg DSS-1 sampler, in a window. FILE, a Disk file (.dssdsk) or a DSS-1\n"
                "floppy system file (.DS1, its .DMS files beside it), opens as Open opens it; when Tabrel already\n"
                "runs on this display, that window opens it instead.\n"
                "  --help      print this help and exit\n"
                "  --version   print the version and exit\n"
                "The same engine for scripts and machines without a display: tabrel-cli --help.\n");
    }
    // Reached for an empty list as well, and for an unknown option, which gets no complaint here.
    return std::nullopt;
}
