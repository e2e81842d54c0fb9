// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

// Keeps the keyboard on the dialog that is up (Linux and the BSDs; nothing elsewhere).
//
// Where no window manager runs, the X server's focus is moved by the program alone. A dialog asks
// for it as it opens; but a focus event of the window under it that is still on its way (the
// click that opened the dialog) makes the framework give that window's last focused button its
// focus back, and the X focus follows, to a window whose input the dialog blocks: the dialog then
// takes no keys until it is clicked. Seen as a file chooser or a question that ignored typing.
//
// While it lives, a timer of the message thread looks at the dialog that is modal (a top-level
// window, not a menu) and, when the X focus is on another of this program's windows, gives it to
// the dialog. It never takes the focus from another program.
class ModalFocusKeeper {
public:
    ModalFocusKeeper();
    ~ModalFocusKeeper();
    ModalFocusKeeper(const ModalFocusKeeper&) = delete;
    ModalFocusKeeper& operator=(const ModalFocusKeeper&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
