# SPDX-License-Identifier: GPL-3.0-or-later
"""Keyboard use: the window's keys are New's from the start, its outline shows it, Tab moves the
focus, Return presses the focused button, and a return from another window gives the keys back to
the control that had them. The file choosers take typing the moment they open:
without a file dialog of the system's own (no zenity or kdialog, as under this Xvfb) Open and
Save As show JUCE's browser, where a name typed without a click lands in the file-name box, the
proposed name selected so that the typing replaces it, and Return chooses the file. On a desktop
that has zenity, Save As hands the proposed name to it (whose name box then holds it selected)."""

import os
import stat

from gui_session import SKY_BLUE, Session, check
from main_window import MainWindow

EMULATOR = "DSS-1 Emulator"
SAVE = "Choose a file to save..."
OPEN = "Choose a file to open..."


def files_in(folder):
    return sorted(p.name for p in folder.iterdir())


with Session("keyboard") as s:
    songs = s.work / "songs.dssdsk"
    s.cli("receive", str(songs), "--in", EMULATOR, "--out", EMULATOR)

    app = s.start_app()
    w = MainWindow(s, s.wait_window("Tabrel", process=app))
    w.focus()

    def focus_on(name):
        s.eventually(lambda shot: check(w.focused_buttons(shot) == [name],
                                        f"the focus outline is on {w.focused_buttons(shot)}, not on {name}"))

    focus_on("New")
    s.screenshot("new-has-the-focus")
    s.key("Tab")
    focus_on("Open")  # Send, the next one across, is disabled
    s.screenshot("tab-to-open")
    s.key("shift+Tab")
    focus_on("New")
    s.key("Return")
    s.wait_window("New Disk", focused=True)
    s.key("Return")
    s.wait_gone("New Disk")

    # Save As: the proposal "New Disk.dssdsk" is replaced by what is typed; Return saves.
    w.click_button("Save As")
    s.wait_window(SAVE, focused=True)
    s.screenshot("save-as-opened")
    s.type("mine")
    s.screenshot("save-as-name-typed")
    s.key("Return")
    s.wait_gone(SAVE)
    s.wait_title(r"Tabrel - mine\.dssdsk")
    check(files_in(s.work) == ["mine.dssdsk", "songs.dssdsk"],
          f"Save As with 'mine' typed left the files {files_in(s.work)}")
    s.screenshot("saved-as-mine")

    # Open: the name box takes the typing too; Return opens the file.
    w.click_button("Open")
    s.wait_window(OPEN, focused=True)
    s.type("songs.dssdsk")
    s.screenshot("open-name-typed")
    s.key("Return")
    s.wait_gone(OPEN)
    s.wait_title(r"Tabrel - songs\.dssdsk")
    s.eventually(lambda shot: check(w.pixel(shot, 350, 91) == SKY_BLUE, "the opened Disk's first System is not selected"))
    s.screenshot("opened-songs")

    # Back from a System window, the keys are again the control's that had them (Open, where the
    # chooser gave them back).
    focus_on("Open")
    s.click(*w.screen(200, 91), repeat=2)
    s.wait_window("System New System 1", process=app)
    s.x("xdotool", "windowraise", w.win.wid)  # the System window covers it
    w.focus()
    focus_on("Open")
    s.screenshot("back-from-the-system-window")
    s.key("ctrl+q")
    s.wait_exit(app, what="Ctrl+Q")

    # A desktop with zenity: Save As runs it with the Disk's own name proposed and saves where it
    # answers. This zenity only notes its arguments and answers at once.
    bin_dir = s.root / "bin"
    bin_dir.mkdir()
    zenity = bin_dir / "zenity"
    arguments = s.root / "zenity-arguments"
    chosen = s.work / "from-zenity.dssdsk"
    zenity.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" > "{arguments}"\necho "{chosen}"\n')
    zenity.chmod(zenity.stat().st_mode | stat.S_IXUSR)
    env = dict(s.env, PATH=f"{bin_dir}{os.pathsep}{s.env.get('PATH', '')}")
    app = s.start_app(env=env, args=[str(songs)])
    w = MainWindow(s, s.wait_window(r"Tabrel - songs\.dssdsk", process=app))
    w.click_button("Save As")
    s.wait_title(r"Tabrel - from-zenity\.dssdsk")
    given = arguments.read_text().splitlines()
    for expected in ("--file-selection", "--save", "--confirm-overwrite", "--filename=songs.dssdsk"):
        check(expected in given, f"zenity was run without {expected}: {given}")
    check(chosen.exists(), "the Disk was not saved where zenity answered")
    s.screenshot("saved-where-zenity-answered")
    w.focus()
    s.key("ctrl+q")
    s.wait_exit(app, what="Ctrl+Q")
