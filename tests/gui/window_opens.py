# SPDX-License-Identifier: GPL-3.0-or-later
"""A start opens one window titled "Tabrel" whose client area is 540 x 280 under the framework's
own title bar, laid out as the Disk view before any Disk is open."""

from gui_session import Session, check
from main_window import CONTENT_H, CONTENT_W, MainWindow

with Session("window_opens") as s:
    app = s.start_app()
    win = s.wait_window("Tabrel", process=app)
    print(win)
    info = s.x("xwininfo", "-id", win.wid)
    print(info.strip())

    check(len(s.find_windows("Tabrel")) == 1, "more than one window titled Tabrel")
    w = MainWindow(s, win)
    # The framework draws its own title bar (no window manager runs here) and a thin border.
    check(win.w - CONTENT_W == 2 * w.border and 0 <= w.border <= 4,
          f"window width {win.w} is not 540 plus a border on each side")
    check(20 <= w.title_bar <= 40, f"window height {win.h} is not 280 plus a title bar (got {w.title_bar})")
    print(f"border {w.border} px, title bar {w.title_bar} px, content {CONTENT_W} x {CONTENT_H}")

    # Centred on the 1024 x 768 screen.
    check(abs(win.x + win.w // 2 - 512) <= 2 and abs(win.y + win.h // 2 - 384) <= 2,
          f"window not centred: {win}")

    def looks_right(shot):
        w.check_layout(shot)
        # Before any Disk is open only New and Open are enabled; the others are drawn half transparent.
        strength = {name: w.button_strength(shot, name) for name in ("New", "Open", "Save", "Save As", "Send",
                                                                       "Receive", "Rename", "Remove")}
        weakest_enabled = min(strength["New"], strength["Open"])
        check(all(strength[n] < weakest_enabled for n in strength if n not in ("New", "Open")),
              f"only New and Open should look enabled: {strength}")
        check(not w.arrow_enabled(shot, "Up") and not w.arrow_enabled(shot, "Down"),
              "the disabled arrow buttons look enabled")
        # The hint's dark text stands in its label's place, left-aligned at x 25 (plus the label's inset).
        text_columns = [cx for cx in range(0, 540)
                        if any(max(w.pixel(shot, cx, cy)) < 80 for cy in range(40, 64))]
        check(text_columns and 25 <= text_columns[0] <= 34 and text_columns[-1] < 425,
              "the hint text is not at (25, 40, 400, 24)")

    s.eventually(looks_right)
    shot_path = s.screenshot("start")

    s.key("ctrl+q", window=win)
    s.wait_exit(app, what="Ctrl+Q after the start test")
    print(f"window test passed; screenshot {shot_path}")
