// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoDisplayMessage.h"

// Composes the text for a start without a display, adding a hint when DISPLAY is null or empty and
// the X0 socket exists.
std::string noDisplayMessage(const char* displayVariable, const std::filesystem::path& socketFolder)
{
    std::string message = "Tabrel needs a display; use tabrel-cli on machines without one.\n";
    std::error_code error;
    // Passing error makes a failed lookup count as false instead of throwing.
    if ((displayVariable == nullptr || *displayVariable == '\0') && std::filesystem::exists(socketFolder / "X0", error))
        message += "DISPLAY is not set, and the display :0 did not let Tabrel in; start Tabrel with the DISPLAY and "
                   "XAUTHORITY of the desktop session that shows it.\n";
    return message;
}
