# SPDX-License-Identifier: GPL-3.0-or-later
"""The System window on a small screen (1024 x 600), as a netbook's owner meets it: it opens wholly
on the screen, title bar and bottom row included, as large as the screen allows; dragging its
corner makes it smaller (down to its least size) and dragging its title bar moves it; closed and
opened again, and after Tabrel is started again, it comes back at that size and place; a second
System's window opens beside the first, not on top of it."""

import subprocess
import sys

from gui_session import SKY_BLUE, Session, bluish, check
from main_window import MainWindow

SCREEN_W, SCREEN_H = 1024, 600
MIN_CONTENT = (900, 520)  # SystemViewComponent's least size

args = dict(a.split("=", 1) for a in sys.argv[1:] if "=" in a)
cli = args.get("cli", "")


def on_screen(win):
    return win.x >= 0 and win.y >= 0 and win.x + win.w <= SCREEN_W and win.y + win.h <= SCREEN_H


with Session("window_place", screen=f"{SCREEN_W}x{SCREEN_H}") as s:
    disk_file = s.work / "two.dssdsk"
    for name in ("Alpha", "Beta"):
        s.cli("receive", str(disk_file), "--in", "DSS-1 Emulator", "--out", "DSS-1 Emulator", "--name", name)

    app = s.start_app(args=[str(disk_file)])
    s.wait_title(r"Tabrel - two\.dssdsk")
    w = MainWindow(s, s.wait_window(r"Tabrel - two\.dssdsk", process=app))
    lx, ly, lw, lh = w.LIST

    def open_system(row, name):
        s.click(*w.screen(lx + lw - 40, ly + 11 + 22 * row), repeat=2)
        return s.wait_window(f"System {name}", process=app)

    first = open_system(0, "Alpha")
    print(first)
    check(on_screen(first), f"the System window is not wholly on the {SCREEN_W} x {SCREEN_H} screen: {first}")
    check(first.h == SCREEN_H, f"the System window does not take the screen's height: {first}")
    border = (first.w - 1000) // 2  # the width it opens at is the full one, which fits
    check(0 <= border <= 6, f"the System window is not 1000 pixels wide inside its border: {first}")

    def bottom_row_shows(win):
        # The Zoom In button, left of the bottom row: its sky-blue glass 10 pixels above the border.
        def checks(shot):
            y = win.y + win.h - border - 10 - 6
            check(any(bluish(shot.at(x, y)) for x in range(win.x + border + 14, win.x + border + 80)),
                  f"no Zoom In button at the bottom of {win}")
        return checks

    s.eventually(bottom_row_shows(first))
    s.screenshot("opened-on-small-screen")

    # Smaller, by its bottom right corner; not below its least size.
    corner = (first.x + first.w - 2, first.y + first.h - 2)
    s.point(*corner)
    s.x("xdotool", "mousedown", "1")
    s.point(corner[0] - 40, corner[1] - 20)
    s.point(corner[0] - 80, corner[1] - 40)
    s.x("xdotool", "mouseup", "1")
    smaller = s.until(lambda: (lambda g: g if g.h < first.h - 30 else None)(s.geometry(first.wid)),
                      "dragging the corner did not make the System window smaller")
    check(abs(smaller.w - (first.w - 80)) <= 3 and abs(smaller.h - (first.h - 40)) <= 3,
          f"the window is {smaller} after its corner was dragged by (-80, -40) from {first}")
    # Dragged on, it stops at its least size, which still fits the screen.
    corner = (smaller.x + smaller.w - 2, smaller.y + smaller.h - 2)
    s.point(*corner)
    s.x("xdotool", "mousedown", "1")
    s.point(corner[0] - 200, corner[1] - 200)
    s.x("xdotool", "mouseup", "1")
    least = s.until(lambda: (lambda g: g if g.h < smaller.h else None)(s.geometry(first.wid)),
                    "dragging the corner further did not make the System window smaller")
    title_bar = least.h - MIN_CONTENT[1] - 2 * border
    check(least.w - 2 * border == MIN_CONTENT[0] and 20 <= title_bar <= 40 and on_screen(least),
          f"the least System window is {least}, not {MIN_CONTENT} under a title bar and on the screen")
    s.eventually(bottom_row_shows(least))
    s.screenshot("least-size")
    # Back to the size it was made: the corner dragged back.
    corner = (least.x + least.w - 2, least.y + least.h - 2)
    s.point(*corner)
    s.x("xdotool", "mousedown", "1")
    s.point(corner[0] + (smaller.w - least.w), corner[1] + (smaller.h - least.h))
    s.x("xdotool", "mouseup", "1")
    smaller = s.until(lambda: (lambda g: g if g.h > least.h else None)(s.geometry(first.wid)),
                      "dragging the corner back did not make the System window larger")
    s.eventually(bottom_row_shows(smaller))

    # Moved, by its title bar, down and to the right.
    grip = (smaller.x + 200, smaller.y + border + 10)
    s.point(*grip)
    s.x("xdotool", "mousedown", "1")
    s.point(grip[0] + 20, grip[1] + 10)
    s.point(grip[0] + 40, grip[1] + 24)
    s.x("xdotool", "mouseup", "1")
    moved = s.until(lambda: (lambda g: g if g.x > smaller.x + 30 else None)(s.geometry(first.wid)),
                    "dragging the title bar did not move the System window")
    print(f"moved to {moved}")
    s.screenshot("smaller-and-moved")

    # Closed and opened again: where it was left, at the size it was left at.
    s.click(moved.x + moved.w - border - 12, moved.y + border + 12)
    s.wait_gone("System Alpha")
    again = open_system(0, "Alpha")
    check(abs(again.x - moved.x) <= 2 and abs(again.y - moved.y) <= 2 and again.w == moved.w and again.h == moved.h,
          f"the System window opened again at {again}, not where it was left: {moved}")

    # And after Tabrel is started again: the place is kept in the settings.
    s.key("ctrl+q", window=w.win)
    s.wait_exit(app, what="Ctrl+Q")
    app = s.start_app(args=[str(disk_file)])
    w = MainWindow(s, s.wait_window(r"Tabrel - two\.dssdsk", process=app))
    s.eventually(lambda shot: check(w.pixel(shot, 350, 91) == SKY_BLUE, "the Disk's first System is not selected"))
    again = open_system(0, "Alpha")
    check(abs(again.x - moved.x) <= 2 and abs(again.y - moved.y) <= 2 and again.w == moved.w and again.h == moved.h,
          f"after a new start the System window opened at {again}, not where it was left: {moved}")

    # A second System's window: wholly on the screen, not on top of the first. The main window
    # is raised to reach its list (a person clicks it).
    s.x("xdotool", "windowraise", w.win.wid)
    s.eventually(lambda shot: check(w.pixel(shot, 350, 91) == SKY_BLUE, "the main window's list is not in front"))
    second = open_system(1, "Beta")
    print(second)
    check(on_screen(second), f"the second System window is not wholly on the screen: {second}")
    check((second.x, second.y) != (again.x, again.y), f"the second System window stands on the first: {second}")
    s.screenshot("second-window")

    s.key("ctrl+q", window=w.win)
    s.wait_exit(app, what="Ctrl+Q")
