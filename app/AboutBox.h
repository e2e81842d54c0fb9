// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"
#include "TabrelVersion.h"

inline constexpr const char* kAboutTitle = "About Tabrel";
inline constexpr const char* kAboutMessage =
    "Tabrel " TABREL_VERSION_MAJOR_MINOR "\n\n"
    "A librarian for the Korg DSS-1 sampler: receive, keep, send and export its Systems.\n\n"
    "Copyright (C) 2026 the Tabrel developers. Free software under the GNU General Public License, "
    "version 3 or later, with no warranty.";

// The About box: an information box with one button "OK".
void showAbout(Dialogs& dialogs);
