# SPDX-License-Identifier: GPL-3.0-or-later
"""A file that comes while a dialog is open waits for it: dropped on the window behind the About
box, or handed over by a second start, it opens once the box has closed, and not before."""

import sys

from gui_session import SKIP, Session, check
from main_window import MainWindow
import xdnd

EMULATOR = "DSS-1 Emulator"
ABOUT = "About Tabrel"

with Session("busy_open") as s:
    if not xdnd.available():
        print("skipped: python3-xlib (the drag source's X library) is not installed")
        sys.exit(SKIP)
    dropped = s.work / "dropped.dssdsk"
    handed = s.work / "handed.dssdsk"
    s.cli("receive", str(dropped), "--in", EMULATOR, "--out", EMULATOR)
    s.cli("receive", str(handed), "--in", EMULATOR, "--out", EMULATOR)

    app = s.start_app()
    w = MainWindow(s, s.wait_window("Tabrel", process=app))

    w.focus()

    def about():
        s.key("ctrl+a", window=w.win)
        s.wait_window(ABOUT)

    # A drop on the window behind the About box.
    about()
    source = xdnd.DragSource(s.display)
    try:
        source.enter(w.win.wid, [dropped], *w.screen(270, 160))
        check(source.accepted, "the window refused the drag while the About box was open")
        check(source.drop(), "the drop did not finish")
    finally:
        source.close()
    s.screenshot("dropped-behind-the-about-box")
    check(s.find_windows(ABOUT), "the About box went away with the drop")
    check(s.find_windows("Tabrel"), "the file opened behind the open About box")
    s.key("Return")
    s.wait_gone(ABOUT)
    s.wait_title(r"Tabrel - dropped\.dssdsk")
    s.screenshot("dropped-file-opened-after-the-box")

    # A second start handing a file over while the About box is open.
    about()
    second = s.start_app(args=[str(handed)])
    rc = s.wait_exit(second, 10, "the second start")
    check(rc == 0, f"the second start ended with exit code {rc}")
    check(s.find_windows(r"Tabrel - dropped\.dssdsk"), "the handed-over file opened behind the About box")
    s.screenshot("handed-over-behind-the-about-box")
    s.key("Return")
    s.wait_gone(ABOUT)
    s.wait_title(r"Tabrel - handed\.dssdsk")
    s.screenshot("handed-over-file-opened-after-the-box")

    s.key("ctrl+q", window=w.win)
    s.wait_exit(app, 10, "Ctrl+Q")
