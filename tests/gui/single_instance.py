# SPDX-License-Identifier: GPL-3.0-or-later
"""One Tabrel per user and display. A Tabrel running on another display does not stop a start here;
a second start on the same display brings up no window of its own, hands over and ends, and the
running window comes to the front over a window that covered it."""

import time

from gui_session import PATIENCE, Session, check, greyish
from main_window import MainWindow

with Session("single_instance") as s:
    # Someone's Tabrel on another display (the user's desktop, another test).
    _, other_display = s.start_display()
    other_env = s.env_for(other_display)
    other = s.start_app(env=other_env)
    other_win = s.wait_window("Tabrel", process=other, env=other_env)
    print(f"a Tabrel runs on display {other_display}")

    first = s.start_app()
    w = MainWindow(s, s.wait_window("Tabrel", process=first))
    s.eventually(w.check_layout)
    s.screenshot("first-start-beside-another-display")

    # A window over Tabrel's, as a person's other programs would be.
    cover = s.start_app_like(["xmessage", "-geometry", "1000x740+10+10", "a window in front of Tabrel"])
    s.wait_window("xmessage", process=cover)

    def covered(shot):
        check(not greyish(w.pixel(shot, 127, 150)), "Tabrel's window is not covered by the other window")

    s.eventually(covered)
    s.screenshot("covered")

    second = s.start_app()
    started = time.monotonic()
    # Watch the screen while the second process lives: it must never map a window of its own.
    most = 1
    while second.poll() is None and time.monotonic() - started < PATIENCE:
        most = max(most, len(s.find_windows("Tabrel")))
        time.sleep(0.05)
    rc = s.wait_exit(second, 1, "the second start")
    print(f"the second start ended after {time.monotonic() - started:.1f} s with exit code {rc}")
    check(most == 1, f"{most} windows titled Tabrel were seen while the second start ran")
    check(rc == 0, f"the second start ended with exit code {rc} instead of handing over quietly")

    # The first window is in front again, whole, and still takes commands.
    s.eventually(w.check_layout)
    s.screenshot("raised-by-second-start")
    wins = s.find_windows("Tabrel")
    check(wins == [w.win.wid], f"expected only the first window {w.win.wid}, found {wins}")
    check(first.poll() is None, "the first instance ended when the second one started")

    s.key("ctrl+q", window=w.win)
    s.wait_exit(first, what="Ctrl+Q on the first instance")
    check(other.poll() is None, f"the Tabrel on the other display ended too (exit code {other.poll()})")
    s.key("ctrl+q", window=other_win, env=other_env)
    s.wait_exit(other, what="Ctrl+Q on the other display's Tabrel")
