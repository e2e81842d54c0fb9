# SPDX-License-Identifier: GPL-3.0-or-later
"""A drag source for the real-window tests: drops files on a window the way a file manager does,
over the X drag-and-drop protocol (XDND), which xdotool cannot speak.

The source is a small unmapped window of its own that owns the XdndSelection while it drags. It
offers one type, text/uri-list, and the copy action:
  XdndEnter -> target, XdndPosition -> target, target -> XdndStatus (accept or not),
  XdndDrop -> target (or XdndLeave when the target refused), target converts XdndSelection to
  text/uri-list (answered with the files' URIs), target -> XdndFinished.
A target may ask for the data before the drop, while the pointer hovers (JUCE does, to learn
which files it is offered); every request is answered whenever it comes.

Needs python3-xlib (Debian's package); `available()` says whether it is there.
"""

import select
import time
import urllib.parse

try:
    from Xlib import X, Xatom, display as xdisplay, protocol
except ImportError:  # the caller skips the test
    X = None

# The highest protocol version this source speaks; a target announces its own in XdndAware and
# the lower of the two is used.
SOURCE_VERSION = 5


def available():
    return X is not None


class DragError(Exception):
    pass


def uri_list(paths):
    """text/uri-list: one percent-encoded file:// URI per line, each line ended by CR LF."""
    return "".join("file://" + urllib.parse.quote(str(p)) + "\r\n" for p in paths).encode()


class DragSource:
    def __init__(self, display_name):
        self.d = xdisplay.Display(display_name)
        root = self.d.screen().root
        self.window = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly, X.CopyFromParent,
                                         event_mask=X.PropertyChangeMask)
        atom = lambda name: self.d.intern_atom(name)
        self.atoms = {n: atom(n) for n in ("XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave",
                                           "XdndDrop", "XdndFinished", "XdndSelection", "XdndActionCopy",
                                           "text/uri-list")}
        self.data = b""
        self.requests = 0  # selection requests answered with the data
        self.target = None
        self.version = 0
        self.accepted = False
        self.finished = False

    def close(self):
        self.window.destroy()
        self.d.close()

    # ---- the steps of a drag -----------------------------------------------------------------

    def enter(self, target_id, files, root_x, root_y, timeout=5):
        """Starts a drag of `files` over the window `target_id` and moves it to (root_x, root_y);
        returns once the target has answered with XdndStatus (its verdict is in `accepted`)."""
        self.target = self.d.create_resource_object("window", int(target_id))
        aware = self.target.get_full_property(self.atoms["XdndAware"], Xatom.ATOM)
        if aware is None or not aware.value:
            raise DragError(f"window {target_id} does not accept drops (no XdndAware property)")
        self.version = min(int(aware.value[0]), SOURCE_VERSION)
        if self.version < 3:
            raise DragError(f"window {target_id} speaks XDND version {aware.value[0]}, older than 3")
        self.data = uri_list(files)
        self.time = self._server_time()
        self.window.set_selection_owner(self.atoms["XdndSelection"], self.time)
        self.d.flush()
        if self.d.get_selection_owner(self.atoms["XdndSelection"]) != self.window:
            raise DragError("the drag source could not own XdndSelection")

        # Up to three types travel in the message itself; no XdndTypeList is needed.
        self._send("XdndEnter", [self.window.id, self.version << 24, self.atoms["text/uri-list"], 0, 0])
        self.move(root_x, root_y, timeout)

    def move(self, root_x, root_y, timeout=5):
        self._send("XdndPosition", [self.window.id, 0, (root_x << 16) | root_y, self.time,
                                    self.atoms["XdndActionCopy"]])
        status = self._wait_for("XdndStatus", timeout)
        self.accepted = bool(status.data[1][1] & 1)

    def drop(self, timeout=10):
        """Drops where the last move left the pointer; waits for XdndFinished and serves the data
        meanwhile. A refused drag ends with XdndLeave instead, as the protocol asks."""
        if not self.accepted:
            self.leave()
            return False
        self._send("XdndDrop", [self.window.id, 0, self.time, 0, 0])
        finished = self._wait_for("XdndFinished", timeout)
        # Version 5 says in bit 0 whether the target took the drop; older versions only finish.
        self.finished = self.version < 5 or bool(finished.data[1][1] & 1)
        self._release()
        return self.finished

    def leave(self):
        self._send("XdndLeave", [self.window.id, 0, 0, 0, 0])
        self._release()

    # ---- X plumbing --------------------------------------------------------------------------

    def _release(self):
        self.window.set_selection_owner(X.NONE, self.time)
        self.d.flush()

    def _server_time(self):
        """A timestamp from the server: the time of a PropertyNotify for a change we make."""
        stamp = self.d.intern_atom("TABREL_TEST_TIME")
        self.window.change_property(stamp, Xatom.STRING, 8, b"")
        self.d.flush()
        event = self._next_event(lambda e: e.type == X.PropertyNotify and e.atom == stamp, 5, "PropertyNotify")
        return event.time

    def _send(self, message, data):
        event = protocol.event.ClientMessage(window=self.target, client_type=self.atoms[message], data=(32, data))
        self.target.send_event(event, event_mask=0)
        self.d.flush()

    def _wait_for(self, message, timeout):
        return self._next_event(lambda e: e.type == X.ClientMessage and e.client_type == self.atoms[message],
                                timeout, message)

    def _next_event(self, wanted, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            while self.d.pending_events():
                event = self.d.next_event()
                if event.type == X.SelectionRequest:
                    self._serve(event)
                elif wanted(event):
                    return event
            left = deadline - time.monotonic()
            if left <= 0:
                raise DragError(f"no {what} from the target within {timeout} s")
            select.select([self.d.fileno()], [], [], min(left, 0.1))

    def _serve(self, request):
        """Answers a conversion of XdndSelection: the URI list for text/uri-list, a refusal for
        anything else."""
        prop = request.property if request.property != X.NONE else request.target
        if request.selection == self.atoms["XdndSelection"] and request.target == self.atoms["text/uri-list"]:
            request.requestor.change_property(prop, request.target, 8, self.data)
            self.requests += 1
        else:
            prop = X.NONE
        notify = protocol.event.SelectionNotify(time=request.time, requestor=request.requestor,
                                                selection=request.selection, target=request.target, property=prop)
        request.requestor.send_event(notify, event_mask=0)
        self.d.flush()


def drop_files(display_name, target_id, files, root_x, root_y):
    """A whole drag and drop in one call; True when the target took the drop."""
    source = DragSource(display_name)
    try:
        source.enter(target_id, files, root_x, root_y)
        return source.drop()
    finally:
        source.close()
