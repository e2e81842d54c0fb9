"""A second start while Tabrel runs brings up no second window and ends by itself; the first
instance keeps running and still answers."""

import time

from gui_session import Session, check

with Session("single_instance") as s:
    first = s.start_app()
    win = s.wait_window("Tabrel", process=first)

    second = s.start_app(first=False)
    started = time.monotonic()
    # Watch the screen while the second process lives: it must never map a window of its own.
    most = 1
    while second.poll() is None and time.monotonic() - started < 10:
        most = max(most, len(s.find_windows("Tabrel")))
        time.sleep(0.05)
    rc = s.wait_exit(second, 1, "the second start")
    print(f"the second start ended after {time.monotonic() - started:.1f} s with exit code {rc}")
    check(most == 1, f"{most} windows titled Tabrel were seen while the second start ran")
    check(rc == 0, f"the second start ended with exit code {rc} instead of handing over quietly")

    # Afterwards the first instance lives on with its one window, and still takes commands.
    wins = s.find_windows("Tabrel")
    check(wins == [win.wid], f"expected only the first window {win.wid}, found {wins}")
    check(first.poll() is None, "the first instance ended when the second one started")
    s.screenshot("after-second-start")

    s.key("ctrl+q", window=win)
    s.wait_exit(first, 10, "Ctrl+Q on the first instance")
