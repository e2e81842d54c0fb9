# SPDX-License-Identifier: GPL-3.0-or-later
"""New sounds in the System window as a person makes them: a Disk with the emulator's demo System
is opened and its System window shown; Import Audio... takes an audio file (a tone named by its
key), the plan with the rate that fits is confirmed, and the new multisound shows, selected, with
its memory in the bar; a key plays it. Ctrl+Z takes it back and Ctrl+Shift+Z makes it again, a
click on a program's oscillator offers the multisounds to choose, and the main window's title
shows the Disk modified. Each step leaves a screenshot."""

import math
import struct
import subprocess
import sys
import wave

from gui_session import SKY_BLUE, Session, check
from main_window import MainWindow
from system_view import SystemWindow, choose_file, choose_listed_file

args = dict(a.split("=", 1) for a in sys.argv[1:] if "=" in a)
cli = args.get("cli", "")

IMPORT_BUTTON = (682 + 56, 3 + 12)


def write_tone(path, hz, seconds):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(44100)
        frames = int(44100 * seconds)
        w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * hz * i / 44100)))
                               for i in range(frames)))


with Session("new_sounds") as s:
    disk_file = s.work / "demo.dssdsk"
    r = subprocess.run([cli, "receive", str(disk_file), "--in", "DSS-1 Emulator", "--out", "DSS-1 Emulator"],
                       env=s.env, capture_output=True, text=True, timeout=60)
    check(r.returncode == 0, f"tabrel-cli receive failed: {r.stderr}")
    tone = s.work / "Organ A4.wav"
    write_tone(tone, 440.0, 1.0)

    app = s.start_app()
    w = MainWindow(s, s.wait_window("Tabrel", process=app))
    w.click_button("Open")
    choose_file(s, "Choose a file to open...", disk_file)
    s.wait_title(r"Tabrel - demo\.dssdsk")
    s.eventually(lambda shot: check(w.pixel(shot, 350, 91) == SKY_BLUE, "the opened Disk's first System is not selected"))
    lx, ly, lw, lh = w.LIST
    s.click(*w.screen(lx + lw - 40, ly + 11), repeat=2)
    sw = SystemWindow(s, s.wait_window("System New System 1", process=app))
    s.screenshot("system-window")

    def rows_shown(shot):
        """How many rows of the multisound list have a name drawn: dark text in their first column."""
        x0, y0, mw, mh = sw.MULTISOUNDS
        return sum(1 for row in range(8)
                   if any(max(sw.pixel(shot, cx, y0 + 28 + 20 * row + dy)) < 90
                          for cx in range(x0 + 4, x0 + 60) for dy in range(6, 15, 2)))

    def memory_used(shot):
        mx, my, mw, mh = sw.MEMORY
        bar = [sw.pixel(shot, cx, my + 9) for cx in range(mx + 2, mx + mw - 2)]
        used = [i for i, p in enumerate(bar) if p[2] - p[0] > 40]
        return used[-1] if used else 0

    before = s.eventually(lambda shot: check(rows_shown(shot) == 5 and memory_used(shot) > 0,
                                             f"the demo System shows {rows_shown(shot)} multisounds, not 5, "
                                             f"and {memory_used(shot)} pixels of memory used"))
    used_before = memory_used(before)

    # Import Audio...: the file chooser, then the plan to confirm with Return (Import).
    s.click(*sw.screen(*IMPORT_BUTTON))
    title = "Choose audio files, one sound each, or a SoundFont or SFZ file..."
    dialog = s.wait_window(title)
    s.screenshot("audio-file-chooser")
    choose_listed_file(s, title, (dialog.x + 90, dialog.y + 86))
    s.wait_window("Import Audio", focused=True)
    s.screenshot("import-audio-plan")
    s.key("Return")
    s.wait_gone("Import Audio")

    def imported(shot):
        check(rows_shown(shot) == 6, f"{rows_shown(shot)} multisounds shown after the import, not 6")
        check(sw.row_selected(shot, sw.MULTISOUNDS, 5), "the new multisound is not selected")
        check(memory_used(shot) > used_before + 30, "the memory bar did not grow with the new multisound")

    s.eventually(imported)
    s.screenshot("imported")
    check(s.find_windows(r"Tabrel - demo\.dssdsk \*"), "the main window's title does not show the Disk modified")

    # A key plays it: Q (C4) held, shown pressed on the strip.
    kx, ky, kw, kh = sw.KEYBOARD
    s.click(*sw.screen(700, 698))  # into the window, on its status line
    s.point(*sw.screen(500, 600))
    s.wait_focus(sw.win)
    s.x("xdotool", "keydown", "q")

    def held(shot):
        pressed = sw.pixel(shot, sw.key_x(60), ky + 10)
        check(pressed[0] > 200 and pressed[2] < 60, f"C4 on the strip is {pressed} while Q is held, not orange")

    try:
        s.eventually(held)
    finally:
        s.x("xdotool", "keyup", "q")

    # Undo and Redo on the System window's keyboard.
    s.key("ctrl+z")
    s.eventually(lambda shot: check(rows_shown(shot) == 5, "Ctrl+Z did not take the import back"))
    s.screenshot("undone")
    s.key("ctrl+shift+z")
    s.eventually(lambda shot: check(rows_shown(shot) == 6, "Ctrl+Shift+Z did not make the import again"))
    s.screenshot("redone")

    # A click on program 1's first oscillator offers the multisounds; Escape leaves it as it was.
    px, py, pw, ph = sw.PROGRAMS
    s.click(*sw.screen(px + 44 + 96 + 40, py + 28 + 10))
    s.wait_window("Choose Multisound", focused=True)
    s.screenshot("choose-multisound")
    s.key("Escape")
    s.wait_gone("Choose Multisound")

    # The System window closed, the Disk saved from the main window, then quit.
    s.click(sw.win.x + sw.win.w - sw.border - sw.title_bar // 2 - 2, sw.win.y + sw.border + sw.title_bar // 2)
    s.wait_gone("System New System 1")
    w.focus()
    w.click_button("Save")
    s.wait_window("Save Disk", focused=True)
    s.key("Return")
    s.wait_gone("Save Disk")
    s.eventually(lambda shot: check(s.find_windows("Tabrel - demo.dssdsk"), "the title still shows changes"))
    r = subprocess.run([cli, "info", str(disk_file)], env=s.env, capture_output=True, text=True, timeout=30)
    check('"Organ A4"' in r.stdout, f"the saved Disk does not list the new multisound:\n{r.stdout}")
    s.key("ctrl+q")
    s.wait_exit(app, what="Ctrl+Q")
