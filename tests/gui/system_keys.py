# SPDX-License-Identifier: GPL-3.0-or-later
"""The keyboard without a mouse: started with a file, the main window's System list is a Tab stop
with a focus outline; Ctrl+I opens the System window, whose Tab order runs through its tables and
buttons, where the main window's keys (Ctrl+M) work too, and which Escape closes; Ctrl+Q quits
from it."""

from gui_session import SKY_BLUE, Session, check
from main_window import MainWindow
from system_view import SystemWindow

EMULATOR = "DSS-1 Emulator"
FOCUS_BLUE = (0x1E, 0x5A, 0xA8)


def near(px, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(px, colour))


with Session("system_keys") as s:
    songs = s.work / "songs.dssdsk"
    s.cli("receive", str(songs), "--in", EMULATOR, "--out", EMULATOR)
    app = s.start_app(args=(str(songs),))
    w = MainWindow(s, s.wait_window(r"Tabrel - songs\.dssdsk", process=app))
    w.focus()
    s.eventually(lambda shot: check(w.focused_buttons(shot) == ["New"], f"the focus is on {w.focused_buttons(shot)}"))

    # Tab from New goes to the list beside it, which shows the focus outline.
    s.key("Tab")
    s.eventually(lambda shot: check(near(w.pixel(shot, 141, 160), FOCUS_BLUE),
                                    f"the list shows no focus outline: {w.pixel(shot, 141, 160)}"))
    s.screenshot("list-has-the-focus")
    s.key("Down", "Up")  # the arrows work in it (one System: the selection stays)

    s.key("ctrl+i")
    sw = s.wait_window("System New System 1", process=app, focused=True)
    view = SystemWindow(s, sw)
    # Tab twice: the programs, then the multisounds; Down selects the second multisound.
    s.key("Tab", "Tab", "Down")
    x0, y0, mw, mh = view.MULTISOUNDS
    s.eventually(lambda shot: check(view.pixel(shot, x0 + 150, y0 + 28 + 20 + 10) == SKY_BLUE,
                                    "Down in the multisounds did not select the second"))
    s.screenshot("system-window-keys")
    s.key("ctrl+m")
    s.wait_window("MIDI Setup", process=app)
    s.key("Escape")
    s.wait_gone("MIDI Setup")
    s.wait_focus(sw)
    s.key("Escape")
    s.wait_gone("System New System 1")
    s.wait_focus(w.win)

    s.key("ctrl+i")
    s.wait_window("System New System 1", process=app, focused=True)
    s.key("ctrl+q")
    s.wait_exit(app)
