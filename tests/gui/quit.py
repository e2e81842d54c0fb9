# SPDX-License-Identifier: GPL-3.0-or-later
"""Quitting: Ctrl+Q ends the program; the title bar's close button ends it without a question
while nothing is modified; with unsaved changes both ask "Changes not saved!" first."""

import time

from gui_session import PATIENCE, Session, check
from main_window import MainWindow

QUESTION = "Changes not saved!"


def start(s):
    app = s.start_app()
    return app, MainWindow(s, s.wait_window("Tabrel", process=app))


def no_question_while_ending(s, app, what):
    """Waits for the process to end, failing if the unsaved-changes question shows meanwhile."""
    deadline = time.monotonic() + PATIENCE
    while app.poll() is None and time.monotonic() < deadline:
        check(not s.find_windows(QUESTION), f"{what} asked \"{QUESTION}\" with nothing modified")
        time.sleep(0.05)
    s.wait_exit(app, 1, what)


def new_disk(s, w):
    w.click_button("New")
    s.wait_window("New Disk", focused=True)
    s.key("Return")
    s.wait_gone("New Disk")


def modify_disk_name(s, w):
    """A click on the Disk name edits it; Return commits, which marks the Disk modified."""
    s.click(*w.screen(200, 52))
    s.key("End")
    s.type(" 2")
    s.key("Return")
    s.wait_title(r"Tabrel \*")


with Session("quit") as s:
    # Ctrl+Q with nothing open.
    app, w = start(s)
    s.screenshot("before-ctrl-q")
    w.focus()
    s.key("ctrl+q")
    no_question_while_ending(s, app, "Ctrl+Q")
    check(not s.find_windows("Tabrel.*"), "the window outlived Ctrl+Q")
    print(f"Ctrl+Q: exit code {app.returncode}")

    # The close button with nothing open, then with a new Disk that is not modified.
    for with_disk in (False, True):
        app, w = start(s)
        if with_disk:
            new_disk(s, w)
        s.screenshot("before-close-" + ("new-disk" if with_disk else "no-disk"))
        s.click(*w.close_button())
        no_question_while_ending(s, app, "the close button" + (" after New" if with_disk else ""))
        print(f"close button ({'new Disk' if with_disk else 'no Disk'}): exit code {app.returncode}")

    # A modified Disk: the close button asks and "No" keeps the window; Ctrl+Q asks too and "Yes" quits.
    app, w = start(s)
    new_disk(s, w)
    modify_disk_name(s, w)
    s.screenshot("disk-name-edited")
    s.click(*w.close_button())
    s.wait_window(QUESTION, focused=True)
    s.screenshot("close-asks")
    s.key("Escape")  # "No" is the second button, which answers to Escape
    s.wait_gone(QUESTION)
    time.sleep(0.5)
    check(app.poll() is None and s.find_windows("Tabrel.*"), "\"No\" did not keep the window")

    w.focus()
    s.key("ctrl+q")
    s.wait_window(QUESTION, focused=True)
    s.screenshot("ctrl-q-asks")
    # Return answers "No" now, which keeps the changes; "Yes" is pressed by its letter.
    s.key("Return")
    s.wait_gone(QUESTION)
    check(app.poll() is None, "Return quit although it is the answer that keeps the changes")
    s.key("ctrl+q")
    s.wait_window(QUESTION, focused=True)
    s.key("y")  # "Yes"
    s.wait_exit(app, what="Yes to the unsaved-changes question")
    print(f"modified Disk: asked on close and on Ctrl+Q; Yes quit with exit code {app.returncode}")
