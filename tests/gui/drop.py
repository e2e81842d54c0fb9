# SPDX-License-Identifier: GPL-3.0-or-later
"""A file dropped on the window from a file manager opens as Open does: a Disk file (its name with
a space, as a file manager's URI encodes it) and a DSS-1 floppy set (the .DS1 file dropped, its
.DMS file beside it). With unsaved changes the drop asks first; Cancel keeps the Disk. A file of
another kind changes nothing. The drops speak XDND through the test's own drag source."""

import sys

from gui_session import PATIENCE, SKIP, SKY_BLUE, Failure, Session, check
from main_window import MainWindow
import xdnd

EMULATOR = "DSS-1 Emulator"
QUESTION = "Changes not saved!"


def floppy_set(folder):
    """SYS.DS1 with slots A and B in use, both playing the one multisound of its directory,
    PIANO (10 words), whose PIANO.DMS is there."""
    folder.mkdir()
    system = bytearray(11979)
    system[0:8] = b"PIANO 1 "
    system[256:264] = b"PIANO 2 "
    system[1024] = 1
    system[1025:1033] = b"PIANO   "
    system[1033] = 10
    (folder / "SYS.DS1").write_bytes(bytes(system))

    words = 10
    dms = bytearray(349 + 2 * words)
    dms[0:8] = b"PIANO   "
    dms[8] = words
    dms[11] = 0x41  # one sound
    dms[12] = 0x55
    # The sound: top key, root key, two bytes, level; then length, loop start, two more
    # positions and loop length as 3-byte numbers; the rate code (24 kHz).
    dms[13:18] = bytes([96, 60, 0, 64, 64])
    dms[18:21] = bytes([words, 0, 0])
    dms[30:33] = bytes([words, 0, 0])
    dms[33] = 1
    for w in range(words):
        v = 0x8000 + 16 * w
        dms[349 + 2 * w] = v & 0xFF
        dms[350 + 2 * w] = v >> 8
    (folder / "PIANO.DMS").write_bytes(bytes(dms))
    return folder / "SYS.DS1"


with Session("drop") as s:
    if not xdnd.available():
        print("skipped: python3-xlib (the drag source's X library) is not installed")
        sys.exit(SKIP)
    songs = s.work / "my songs.dssdsk"
    s.cli("receive", str(songs), "--in", EMULATOR, "--out", EMULATOR)
    floppy = floppy_set(s.work / "floppy")
    notes = s.work / "notes.txt"
    notes.write_text("not a Disk\n")

    app = s.start_app()
    w = MainWindow(s, s.wait_window("Tabrel", process=app))
    over_list = w.screen(270, 160)

    def drag(path):
        source = xdnd.DragSource(s.display)
        try:
            source.enter(w.win.wid, [path], *over_list, timeout=PATIENCE)
            check(source.accepted, f"the window refused the drag of {path.name}")
            s.screenshot(f"dragging-{path.stem.replace(' ', '-')}-over-the-window")
            check(source.drop(PATIENCE), f"the drop of {path.name} did not finish")
            check(source.requests >= 1, "the window never asked for the dropped file's name")
        except xdnd.DragError as e:
            raise Failure(f"the drag of {path.name}: {e}")
        finally:
            source.close()

    def check_opened(title, rows):
        s.wait_title(title)
        check(not s.find_windows(QUESTION), "a Disk that was not modified asked before the drop opened")

        def opened(shot):
            check(w.pixel(shot, 350, 91) == SKY_BLUE, "the dropped Disk's first System is not selected")
            check(w.rows_shown(shot) == rows, f"the list shows {w.rows_shown(shot)} Systems, not {rows}")
        s.eventually(opened)

    # A Disk file on a window with no Disk opens at once.
    drag(songs)
    check_opened(r"Tabrel - my songs\.dssdsk", 1)
    s.screenshot("disk-dropped-and-opened")

    # Unsaved changes: the drop asks; Cancel keeps the Disk and its changes.
    w.click_button("Rename")
    s.wait_window("Rename System", focused=True)
    s.type("Changed")
    s.key("Return")
    s.wait_gone("Rename System")
    s.wait_title(r"Tabrel - my songs\.dssdsk \*")
    drag(floppy)
    s.wait_window(QUESTION, focused=True)
    s.screenshot("drop-on-a-modified-disk-asks")
    s.key("Escape")
    s.wait_gone(QUESTION)
    s.wait_title(r"Tabrel - my songs\.dssdsk \*")
    s.eventually(lambda shot: check(w.rows_shown(shot) == 1, "Cancel did not keep the Disk"))
    s.screenshot("cancelled-the-drop")

    # The floppy set again, and OK: its two slots become the Disk's two Systems, nothing to report.
    drag(floppy)
    s.wait_window(QUESTION, focused=True)
    s.key("o")  # OK by its letter: Return is Cancel's, which keeps the changes
    s.wait_gone(QUESTION)
    check_opened(r"Tabrel - SYS\.DS1", 2)
    check(not s.find_windows("Rescue report|Error:"), "opening a complete floppy set showed a report or an error")
    s.screenshot("floppy-set-dropped-and-opened")

    # A file of another kind: nothing happens.
    drag(notes)
    s.screenshot("text-file-dropped")
    check(not s.find_windows("Error:|" + QUESTION), "a dropped text file brought up a box")
    s.wait_title(r"Tabrel - SYS\.DS1")

    w.focus()
    s.key("ctrl+q")
    s.wait_exit(app, what="Ctrl+Q")
