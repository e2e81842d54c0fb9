#include "AboutBox.h"

void showAbout(Dialogs& dialogs)
{
    dialogs.showInfo(kAboutTitle, kAboutMessage);
}
