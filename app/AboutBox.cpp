// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutBox.h"

// Shows the program's name, version and licence text through the Dialogs seam.
void showAbout(Dialogs& dialogs)
{
    dialogs.showInfo(kAboutTitle, kAboutMessage);
}
