# SPDX-License-Identifier: GPL-3.0-or-later
"""The System window as a person meets it: a Disk with the built-in emulator's demo System is
opened, its row double-clicked; the window shows the programs, the multisounds with the memory
bar, the sounds, the keyboard strip and the waveform. A multisound and a sound are chosen with the
mouse, a key is held on the computer keyboard, and each step leaves a screenshot."""

import subprocess
import sys

from gui_session import SKY_BLUE, Session, check
from main_window import MainWindow
from system_view import VIEW_W, SystemWindow, choose_file

args = dict(a.split("=", 1) for a in sys.argv[1:] if "=" in a)
cli = args.get("cli", "")

with Session("system_window") as s:
    disk_file = s.work / "demo.dssdsk"
    r = subprocess.run([cli, "receive", str(disk_file), "--in", "DSS-1 Emulator", "--out", "DSS-1 Emulator"],
                       env=s.env, capture_output=True, text=True, timeout=60)
    check(r.returncode == 0, f"tabrel-cli receive failed: {r.stderr}")

    app = s.start_app()
    w = MainWindow(s, s.wait_window("Tabrel", process=app))
    w.click_button("Open")
    choose_file(s, "Choose a file to open...", disk_file)
    s.wait_title(r"Tabrel - demo\.dssdsk")
    s.eventually(lambda shot: check(w.pixel(shot, 350, 91) == SKY_BLUE, "the opened Disk's first System is not selected"))
    s.screenshot("opened")

    # A double click on the System's row (the first, selected by Open).
    lx, ly, lw, lh = w.LIST
    s.click(*w.screen(lx + lw - 40, ly + 11), repeat=2)
    sw = SystemWindow(s, s.wait_window("System New System 1", process=app))
    print(sw.win)
    check(VIEW_W + 2 * sw.border == sw.win.w and 20 <= sw.title_bar <= 40,
          f"the System window is not 1000 x 720 under a title bar: {sw.win}")
    first = s.screenshot("system-window")

    def opened_right(shot):
        # The first multisound and its first sound are chosen at once.
        check(sw.row_selected(shot, sw.MULTISOUNDS, 0), "the first multisound is not selected")
        check(sw.row_selected(shot, sw.SOUNDS, 0), "the first sound is not selected")
        # The memory bar: coloured from its left end over 40000 of 262144 words, pale after that.
        mx, my, mw, mh = sw.MEMORY
        bar = [sw.pixel(shot, cx, my + 9) for cx in range(mx + 2, mx + mw - 2)]
        used = [i for i, p in enumerate(bar) if p[2] - p[0] > 40]
        check(used and used[0] <= 2 and abs(used[-1] - 40000 / 262144 * (mw - 4)) <= 4,
              f"the memory bar shows {used[-1] if used else 0} of {mw - 4} pixels used")
        # The waveform: its dark ground and, across it, the light blue of the wave.
        wx, wy, ww, wh = sw.WAVEFORM
        ground = sw.pixel(shot, wx + 3, wy + 3)
        check(max(ground) < 80, f"the waveform's ground at its corner is {ground}, not dark")
        drawn = sum(1 for cx in range(wx + 5, wx + ww - 5, 7)
                    if any(sw.pixel(shot, cx, cy)[2] > 180 and sw.pixel(shot, cx, cy)[0] < 180
                           for cy in range(wy + 20, wy + wh - 20, 2)))
        looked = len(range(wx + 5, wx + ww - 5, 7))
        check(drawn > 0.7 * looked, f"the waveform shows in only {drawn} of {looked} columns looked at")
        # Beside it the loop's seam, its line in the middle in the loop's orange.
        sx, sy, sww, swh = sw.LOOP_SEAM
        seam = [sw.pixel(shot, sx + sww // 2 + dx, sy + swh // 2) for dx in (-1, 0, 1)]
        check(any(p[0] > 200 and p[2] < 120 for p in seam), f"no loop seam in the middle of its view: {seam}")
        # The strip is a piano: C#4 black over the white C4 and D4.
        kx, ky, kw, kh = sw.KEYBOARD
        black = sw.pixel(shot, (sw.key_x(60) + sw.key_x(62)) // 2, ky + 8)
        check(max(black) < 120, f"no black key between C4 and D4 on the strip: {black}")

    s.eventually(opened_right)

    # PLUCK, the second multisound (its loop switch is off), and its third sound.
    sw.click_row(sw.MULTISOUNDS, 1)
    sw.click_row(sw.SOUNDS, 2)

    def chose_right(shot):
        check(sw.row_selected(shot, sw.MULTISOUNDS, 1), "the second multisound is not selected")
        check(sw.row_selected(shot, sw.SOUNDS, 2), "the third sound is not selected")
        check(not sw.row_selected(shot, sw.SOUNDS, 0), "the first sound is still selected")

    s.eventually(chose_right)
    s.screenshot("pluck-third-sound")

    # Q plays C4 while it is held: the strip shows the key pressed (orange) and lets it go after.
    kx, ky, kw, kh = sw.KEYBOARD
    c4 = sw.key_x(60)
    s.point(*sw.screen(500, 600))
    s.wait_focus(sw.win)
    s.x("xdotool", "keydown", "q")

    def held_down(shot):
        pressed = sw.pixel(shot, c4, ky + 10)
        check(pressed[0] > 200 and 100 < pressed[1] < 170 and pressed[2] < 60,
              f"C4 on the strip is {pressed} while Q is held, not orange")

    try:
        held = s.eventually(held_down)
        s.screenshot("key-q-held")
    finally:
        s.x("xdotool", "keyup", "q")
    pressed = sw.pixel(held, c4, ky + 10)
    s.eventually(lambda shot: check(sw.pixel(shot, c4, ky + 10) != pressed, "C4 still looks held after Q was let go"))

    status = "no audio output" if any(max(sw.pixel(held, cx, 698)) > 150 and sw.pixel(held, cx, 698)[1] < 60
                                       for cx in range(420, 990, 3)) else "audio output present"
    print(f"status line: {status}")

    # The close button closes the System window and leaves the main window.
    s.click(sw.win.x + sw.win.w - sw.border - sw.title_bar // 2 - 2, sw.win.y + sw.border + sw.title_bar // 2)
    s.wait_gone("System New System 1")
    check(s.find_windows("Tabrel - demo.dssdsk") and app.poll() is None, "the main window went with the System window")
    w.focus()
    s.key("ctrl+q")
    s.wait_exit(app, what="Ctrl+Q")
