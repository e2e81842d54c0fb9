# SPDX-License-Identifier: GPL-3.0-or-later
"""Focus that holds: every text box of a dialog takes the typing the moment the dialog is up, and
when a dialog closes the keyboard is the main window's again, without a click. Run once without
a window manager and once under openbox (wm=openbox), whose own focus event, coming a moment after
a dialog shows, is what used to take the typing away from the Rename box.

Each case opens its dialog, types at once, and checks what the typing did to the Disk (read back
with tabrel-cli after a Save) and that the X focus came back to the main window."""

import shutil
import subprocess
import sys
import time

from gui_session import SKIP, Session, check
from main_window import MainWindow

EMULATOR = "DSS-1 Emulator"
args = dict(a.split("=", 1) for a in sys.argv[1:] if "=" in a)
WM = args.get("wm", "")


def start_window_manager(s):
    if shutil.which(WM) is None or shutil.which("xprop") is None:
        print(f"skipped: no {WM} or xprop")
        sys.exit(SKIP)
    s.start_app_like([WM, "--sm-disable"])

    def running():
        out = s.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check_rc=False)
        return "window id" in out

    s.until(running, f"{WM} did not start")


with Session("focus" + ("_" + WM if WM else "")) as s:
    if WM:
        start_window_manager(s)
    songs = s.work / "songs.dssdsk"
    s.cli("receive", str(songs), "--in", EMULATOR, "--out", EMULATOR)

    app = s.start_app(args=(str(songs),))
    w = MainWindow(s, s.wait_window(r"Tabrel - songs\.dssdsk", process=app))
    w.focus()

    def main_has_keys(after):
        s.until(lambda: s.focused_window() == w.win.wid,
                f"after {after} the keyboard is not the main window's (focus on {s.focused_window()})")

    def rename():
        w.click_button("Rename")
        s.wait_window("Rename System", process=app)
        s.type("Piano")  # at once: no click into the box, no wait for the focus
        s.screenshot("rename-typed")
        s.key("Return")
        s.wait_gone("Rename System")

    def disk_name():
        s.click(*w.screen(150, 50))
        time.sleep(0.3)  # the editor opens on the click
        s.key("ctrl+a")
        s.type("Strings")
        s.key("Return")

    def save():
        w.click_button("Save")
        s.wait_window("Save Disk", process=app)
        s.key("Return")
        s.wait_gone("Save Disk")

    def save_as():
        w.click_button("Save As")
        s.wait_window("Choose a file to save...", process=app)
        s.type("mine")
        s.screenshot("save-as-typed")
        s.key("Return")
        s.wait_gone("Choose a file to save...")
        s.wait_title(r"Tabrel - mine\.dssdsk")

    def info(path):
        return s.cli("info", str(path))

    # (name, what the user does, what the Disk file then shows)
    cases = [
        ("Rename", rename, None),
        ("the Disk name", disk_name, None),
        ("Save", save, lambda: check('System 1 "Piano"' in info(songs) and 'Disk "Strings"' in info(songs),
                                     f"the typed names are not in the saved Disk:\n{info(songs)}")),
        ("Save As", save_as, lambda: check((s.work / "mine.dssdsk").exists(),
                                           f"Save As with 'mine' typed left {sorted(p.name for p in s.work.iterdir())}")),
    ]
    for name, act, saved in cases:
        act()
        main_has_keys(name)
        if saved:
            saved()
        s.screenshot("after-" + name.replace(" ", "-").lower())

    # The keys work once a dialog has closed: Tab then Return on New asks its question.
    w.click_button("Rename")
    s.wait_window("Rename System", process=app)
    s.key("Escape")
    s.wait_gone("Rename System")
    main_has_keys("Escape in Rename")
    s.key("ctrl+a")  # About
    s.wait_window("About Tabrel", process=app)
    s.key("Return")
    s.wait_gone("About Tabrel")
    main_has_keys("the About box")
    # The File menu's keys, from the main window once its dialogs have closed.
    for keys, title in (("ctrl+n", "New Disk"), ("ctrl+o", "Choose a file to open..."),
                        ("ctrl+shift+s", "Choose a file to save...")):
        s.key(keys)
        s.wait_window(title, process=app)
        s.key("Escape")
        s.wait_gone(title)
        main_has_keys(f"{title} (opened with {keys})")
    s.click(*w.screen(25, 12))  # the File menu
    s.wait_window("menu", process=app)
    s.screenshot("file-menu")
    s.key("Escape")
    s.wait_gone("menu")
    s.key("ctrl+q")
    s.wait_exit(app)
