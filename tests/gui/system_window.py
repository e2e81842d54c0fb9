"""The System window as a person meets it: a Disk with the built-in emulator's demo System is
opened, its row double-clicked; the window shows the programs, the multisounds with the memory
bar, the sounds, the keyboard strip and the waveform. A multisound and a sound are chosen with the
mouse, a key is held on the computer keyboard, and each step leaves a screenshot."""

import subprocess
import sys
import time

from gui_session import SKY_BLUE, Failure, Session, check, runs
from main_window import MainWindow

VIEW_W, VIEW_H = 1000, 720
HEADER = 28  # a table's column header
ROW = 20     # a table's rows


def choose_file(s, title, path):
    """JUCE's own file browser: the path typed into its name box, then Return twice."""
    dialog = s.wait_window(title)
    shot = s.grab()
    x = dialog.x + dialog.w // 2
    whites = [(dialog.y + a, dialog.y + b) for a, b in
              runs(shot.column(x, dialog.y, dialog.y + dialog.h), lambda p: p == (255, 255, 255)) if b - a >= 8]
    check(whites, "no text field found in the file chooser")
    s.click(x, (whites[-1][0] + whites[-1][1]) // 2)
    s.key("ctrl+a")
    s.type(str(path))
    s.key("Return", "Return")
    s.wait_gone(title)


class SystemWindow:
    """Places in the System window's 1000 x 720 content (as SystemViewComponent lays it out)."""
    PROGRAMS = (10, 28, 360, 244)
    MULTISOUNDS = (380, 28, 610, 186)
    MEMORY = (380, 222, 610, 44)
    SOUNDS = (10, 302, 980, 132)
    KEYBOARD = (10, 442, 980, 60)
    WAVEFORM = (10, 510, 980, 166)

    def __init__(self, s, win):
        self.s, self.win = s, win
        self.border = (win.w - VIEW_W) // 2
        self.title_bar = win.h - VIEW_H - 2 * self.border

    def screen(self, cx, cy):
        return (self.win.x + self.border + cx, self.win.y + self.border + self.title_bar + cy)

    def pixel(self, shot, cx, cy):
        return shot.at(*self.screen(cx, cy))

    def row_centre(self, table, row):
        x, y, w, h = table
        return (x + 60, y + HEADER + ROW * row + ROW // 2)

    def click_row(self, table, row):
        self.s.click(*self.screen(*self.row_centre(table, row)))

    def row_selected(self, shot, table, row):
        """The row's background at its right end, clear of any text, is the selection's blue."""
        tx, ty, tw, th = table
        x, y = self.row_centre(table, row)
        return self.pixel(shot, tx + tw - 30, y) == SKY_BLUE

    def key_x(self, key):
        x, y, w, h = self.KEYBOARD
        return x + (key * w) // 128 + w // 256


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
    s.screenshot("opened")

    # A double click on the System's row (the first, selected by Open).
    lx, ly, lw, lh = w.LIST
    x, y = w.screen(lx + lw - 40, ly + 11)
    s.x("xdotool", "mousemove", "--sync", str(x), str(y))
    s.x("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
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
        check(drawn > 100, f"the waveform shows in only {drawn} of {(ww - 10) // 7} columns looked at")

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
    s.x("xdotool", "mousemove", "--sync", *map(str, sw.screen(500, 600)))
    s.x("xdotool", "keydown", "q")
    time.sleep(0.4)
    held = s.grab()
    s.screenshot("key-q-held")
    s.x("xdotool", "keyup", "q")
    pressed = sw.pixel(held, c4, ky + 10)
    check(pressed[0] > 200 and 100 < pressed[1] < 170 and pressed[2] < 60,
          f"C4 on the strip is {pressed} while Q is held, not orange")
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
    s.wait_exit(app, 10, "Ctrl+Q")
