# SPDX-License-Identifier: GPL-3.0-or-later
"""Document handling as people use it: a file given on the command line opens at the start, the title
names it and marks unsaved changes, the Rename box takes typing the moment it opens, the window is
whole again right after a transfer's progress window closes (without touching the pointer), a
second start hands its file over to the running window, and a floppy set with a missing .DMS file
shows the rescue report."""

import json

from gui_session import PATIENCE, SKY_BLUE, Session, check
from main_window import MainWindow

ROW0 = (350, 91)
EMULATOR = "DSS-1 Emulator"


def floppy_with_a_missing_multisound(folder):
    """A DSS-1 system file whose slot A uses the one multisound of its directory, GONE, whose
    .DMS file is not there."""
    data = bytearray(11979)
    data[0:8] = b"PROG    "
    data[1024] = 1
    data[1025:1033] = b"GONE    "
    data[1033] = 10
    path = folder / "SYS.DS1"
    path.write_bytes(bytes(data))
    return path


with Session("desktop") as s:
    (s.config / "Tabrel").mkdir(parents=True, exist_ok=True)
    (s.config / "Tabrel" / "Tabrel.config").write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
        f'  <VALUE name="midiindevice" val="{EMULATOR}"/>\n  <VALUE name="midioutdevice" val="{EMULATOR}"/>\n'
        '  <VALUE name="midichannel" val="1"/>\n</PROPERTIES>\n')
    songs = s.work / "songs.dssdsk"
    s.cli("receive", str(songs), "--in", EMULATOR, "--out", EMULATOR)

    # A file on the command line (a file manager's "Open with") opens at the start.
    app = s.start_app(args=[songs.name])
    w = MainWindow(s, s.wait_window("Tabrel - songs.dssdsk", process=app))
    s.eventually(lambda shot: check(w.pixel(shot, *ROW0) == SKY_BLUE, "the opened file's first System is not selected"))
    s.screenshot("opened-from-the-command-line")

    # Rename: type at once, no click into the box; Return presses Ok.
    w.click_button("Rename")
    s.wait_window("Rename System", focused=True)
    s.type("Strings")
    s.screenshot("rename-typed")
    s.key("Return")
    s.wait_gone("Rename System")
    s.wait_title(r"Tabrel - songs\.dssdsk \*")
    s.screenshot("renamed-title-marks-changes")

    # Receive: once the progress window is gone (or was too quick to be seen) and the received
    # System is in the list, the window is whole, pointer untouched.
    w.click_button("Receive")

    def received(shot):
        check(not s.find_windows("Error:"), "the receive showed an error box")
        check(not s.find_windows("Receiving System"), "the progress window is still there")
        check(w.rows_shown(shot) == 2, f"the list shows {w.rows_shown(shot)} Systems, not the 2 after the receive")
        w.check_layout(shot)

    s.eventually(received, timeout=2 * PATIENCE)
    s.screenshot("after-receive-without-moving-the-pointer")

    # Save (its question answered with Return); the file holds the typed name.
    w.click_button("Save")
    s.wait_window("Save Disk", focused=True)
    s.key("Return")
    s.wait_gone("Save Disk")
    s.wait_title(r"Tabrel - songs\.dssdsk")
    saved = json.loads(s.cli("info", str(songs), "--json"))
    names = [system["name"] for system in saved["systems"]]
    check(names == ["Strings", "New System 1"], f"the saved Disk holds {names}")

    # A second start with another file hands it over: the running window opens it.
    other = s.work / "other.dssdsk"
    s.cli("convert", str(songs), str(other))
    second = s.start_app(args=[str(other)])
    check(s.wait_exit(second, what="the second start") == 0, "the second start did not hand over")
    s.wait_title(r"Tabrel - other\.dssdsk")
    check(len(s.find_windows("Tabrel.*")) == 1, "a second window appeared")
    s.screenshot("handed-over-file-opened")

    # A floppy set with a missing .DMS file, handed over too: the rescue report says what is missing.
    floppy = floppy_with_a_missing_multisound(s.work)
    third = s.start_app(args=[str(floppy)])
    s.wait_exit(third, what="the third start")
    s.wait_title(r"Tabrel - SYS\.DS1")
    s.wait_window("Rescue report", focused=True)
    s.screenshot("rescue-report")
    s.key("Return")
    s.wait_gone("Rescue report")
    s.screenshot("floppy-opened")

    w.focus()
    s.key("ctrl+q")
    s.wait_exit(app, what="Ctrl+Q")
