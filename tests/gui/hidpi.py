# SPDX-License-Identifier: GPL-3.0-or-later
"""Tabrel on a large screen of a desktop that asks for twice the size (GDK_SCALE=2, as GNOME and
other GTK desktops set it): the main window and a System window open at twice their size, wholly
on the 3200 x 2000 screen, and show their parts at twice their size too."""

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
