# SPDX-License-Identifier: GPL-3.0-or-later
"""Tabrel on a large screen of a desktop that asks for twice the size (GDK_SCALE=2, as GNOME and
other GTK desktops set it): the main window and a System window open at twice their size, wholly
on the 3200 x 2000 screen, and show their parts at twice their size too; the X resource Xft.dpi
at 192 does the same. On a 1600 x 1000 screen
at twice the size the System window, too large for it, takes the screen and no more, its bottom row
of buttons in sight."""

from gui_session import SKY_BLUE, Session, bluish, check
from main_window import CONTENT_H, CONTENT_W

SCREEN_W, SCREEN_H = 3200, 2000


def on_screen(win):
    return win.x >= 0 and win.y >= 0 and win.x + win.w <= SCREEN_W and win.y + win.h <= SCREEN_H


with Session("hidpi", screen=f"{SCREEN_W}x{SCREEN_H}") as s:
    disk_file = s.work / "demo.dssdsk"
    s.cli("receive", str(disk_file), "--in", "DSS-1 Emulator", "--out", "DSS-1 Emulator")
    app = s.start_app(env=dict(s.env, GDK_SCALE="2"), args=[str(disk_file)])
    s.wait_title(r"Tabrel - demo\.dssdsk")
    main = s.wait_window(r"Tabrel - demo\.dssdsk", process=app)
    print(main)
    check(on_screen(main), f"the main window is not wholly on the screen: {main}")
    # 540 x 280 content and a frame of a few pixels and a title bar, each twice as large.
    border = (main.w - 2 * CONTENT_W) // 2
    title_bar = main.h - 2 * CONTENT_H - 2 * border
    check(0 <= border <= 12 and 40 <= title_bar <= 80, f"the main window is not twice 540 x 280 in its frame: {main}")

    def screen(cx, cy):
        return (main.x + border + 2 * cx, main.y + border + title_bar + 2 * cy)

    # The list's selected first row, and the New button, at twice their places.
    s.eventually(lambda shot: check(shot.at(*screen(350, 91)) == SKY_BLUE and bluish(shot.at(*screen(35, 100))),
                                    "the main window's list and buttons are not at twice their places"))
    s.screenshot("main-window")

    s.click(*screen(360, 91), repeat=2)
    sw = s.wait_window("System New System 1", process=app)
    print(sw)
    check(on_screen(sw), f"the System window is not wholly on the screen: {sw}")
    sw_border = (sw.w - 2 * 1000) // 2
    check(0 <= sw_border <= 12 and 40 <= sw.h - 2 * 720 - 2 * sw_border <= 80,
          f"the System window is not twice 1000 x 720 in its frame: {sw}")
    s.screenshot("system-window")

    s.key("ctrl+q", window=main)
    s.wait_exit(app, what="Ctrl+Q")

    # Without GDK_SCALE, the X resource Xft.dpi at 192 (twice 96) asks for the same.
    s.x("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", "Xft.dpi:\t192\n")
    app = s.start_app(args=[str(disk_file)])
    by_dpi = s.wait_window(r"Tabrel - demo\.dssdsk", process=app)
    check((by_dpi.w, by_dpi.h) == (main.w, main.h) and on_screen(by_dpi),
          f"with Xft.dpi 192 the main window is {by_dpi}, not twice its size as with GDK_SCALE=2: {main}")
    s.key("ctrl+q", window=by_dpi)
    s.wait_exit(app, what="Ctrl+Q")

    # 1600 x 1000 at twice the size: 800 x 500 for the program.
    _, small_display = s.start_display("1600x1000")
    env = dict(s.env_for(small_display), GDK_SCALE="2")
    app = s.start_app(env=env, args=[str(disk_file)])
    main = s.until(lambda: s.find_windows(r"Tabrel - demo\.dssdsk", env=env), "no main window on the smaller screen",
                   process=app)
    main = s.geometry(main[-1], env=env)
    check(main.x >= 0 and main.y >= 0 and main.x + main.w <= 1600 and main.y + main.h <= 1000,
          f"the main window is not wholly on the 1600 x 1000 screen: {main}")
    border = (main.w - 2 * CONTENT_W) // 2
    title_bar = main.h - 2 * CONTENT_H - 2 * border
    row = (main.x + border + 2 * 360, main.y + border + title_bar + 2 * 91)
    s.x("xdotool", "mousemove", str(row[0]), str(row[1]), env=env)
    s.x("xdotool", "click", "--repeat", "2", "--delay", "80", "1", env=env)
    sw = s.wait_window("System New System 1", process=app, env=env)
    print(sw)
    check(sw.x >= 0 and sw.y >= 0 and sw.x + sw.w <= 1600 and sw.y + sw.h <= 1000 and sw.h >= 990,
          f"the System window does not take the 1600 x 1000 screen, wholly: {sw}")

    def bottom_row(shot):
        y = sw.y + sw.h - 2 * (10 + 6)
        check(any(bluish(shot.at(x, y)) for x in range(sw.x + 20, sw.x + 160)),
              "the System window's bottom row of buttons is not in sight")

    s.eventually(bottom_row, env=env)
    s.screenshot("small-screen-system-window", env=env)
