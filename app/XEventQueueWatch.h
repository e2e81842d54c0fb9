// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

// Keeps X events from waiting unread in Xlib's queue (Linux and the BSDs; nothing elsewhere).
//
// The framework's message loop sleeps in poll() on the X connection and reads events when the
// socket has data. Its own calls made outside that read (the XSync after raising or destroying a
// window, the repaint timer's search for a finished shared-memory paint) also read whatever the
// server has sent by then into Xlib's queue, leaving the socket empty: poll() then sleeps on with
// those events queued, an Expose after a dialog closed or a button press among them, until some
// unrelated event arrives. Seen as a window left unpainted where a dialog or another window was,
// and as a click or key that took effect only at the next pointer move.
//
// While it lives, a timer of the message thread looks at the queue and, when events wait there,
// runs the loop's reader of the X connection as poll() would have. Create it on the message
// thread once the display is open.
class XEventQueueWatch {
public:
    XEventQueueWatch();
    ~XEventQueueWatch();
    XEventQueueWatch(const XEventQueueWatch&) = delete;
    XEventQueueWatch& operator=(const XEventQueueWatch&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
