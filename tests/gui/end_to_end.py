# SPDX-License-Identifier: GPL-3.0-or-later
"""A newcomer's session, driven like a person: New, choose the built-in DSS-1 Emulator in MIDI
Setup, Receive, Save As into a folder, quit; start again, Open that file, Export > Soundfont.
The files written are checked, and every step leaves a screenshot."""

import shutil
import subprocess
import time
import xml.etree.ElementTree as ElementTree
import zipfile

from gui_session import PATIENCE, SKY_BLUE, Failure, Session, check, runs
from main_window import MainWindow
from system_view import dialog_buttons, wait_name_box

EMULATOR = "DSS-1 Emulator"
ROW0 = (350, 91)  # a point of the list's first row, clear of its text
ALL_BUTTONS = ["New", "Open", "Save", "Save As", "Send", "Receive", "Rename", "Remove"]


def fail_on_error_box(s):
    if s.find_windows("Error:"):
        raise Failure("the program showed an error box")


def answer_ok(s, title):
    s.wait_window(title, focused=True)
    s.screenshot("question-" + title.lower().replace(" ", "-"))
    s.key("Return")
    s.wait_gone(title)


def combo_boxes(shot, dialog):
    """Centres of the alert window's combo boxes, found by their one-pixel sky-blue outlines."""
    x = dialog.x + dialog.w // 2
    lines = [dialog.y + a for a, b in runs(shot.column(x, dialog.y, dialog.y + dialog.h),
                                           lambda p: p == SKY_BLUE) if a == b]
    boxes = [(top, bottom) for top, bottom in zip(lines, lines[1:]) if 16 <= bottom - top <= 30]
    # A top and a bottom belong together; skip the bottom line that a pair leaves behind.
    centres, last_bottom = [], -1
    for top, bottom in boxes:
        if top > last_bottom:
            centres.append((x, (top + bottom) // 2))
            last_bottom = bottom
    return centres


def pick_last_item(s, centre, label, dialog):
    """Opens a combo box with its arrow (a click on the text edits a device box, which takes a typed
    raw port) and picks its last item: the device lists end with the emulator."""
    # The boxes stand centred in the dialog, their arrows at the right end, 36 pixels from its edge.
    s.click(dialog.x + dialog.w - 45, centre[1])
    s.wait_window("menu")
    s.screenshot(f"midi-setup-{label}-list")
    # The list opens on the selected item, the first one with fresh settings; Up goes round to the
    # last. The settings file read after Ok shows whether the right one was taken.
    s.key("Up", "Return")
    s.wait_gone("menu")


def midi_setup(s, w):
    w.focus()
    s.key("ctrl+m")
    dialog = s.wait_window("MIDI Setup", focused=True)
    s.eventually(lambda shot: check(len(combo_boxes(shot, dialog)) == 3,
                                    f"expected the three combo boxes of MIDI Setup, found {len(combo_boxes(shot, dialog))}"))
    s.screenshot("midi-setup")
    combos = combo_boxes(s.grab(), dialog)
    pick_last_item(s, combos[0], "in", dialog)
    pick_last_item(s, combos[1], "out", dialog)
    s.screenshot("midi-setup-chosen")
    shot = s.eventually(lambda shot: check(len(dialog_buttons(shot, dialog)) == 2,
                                           f"expected Ok and Cancel in MIDI Setup, found {len(dialog_buttons(shot, dialog))} buttons"))
    buttons = dialog_buttons(shot, dialog)
    s.click(*buttons[0])  # Ok
    s.wait_gone("MIDI Setup")

    # Ok writes the settings file at once.
    config = s.config / "Tabrel" / "Tabrel.config"
    s.until(config.exists, f"no settings file at {config} after Ok")
    values = {v.get("name"): v.get("val") for v in ElementTree.parse(config).getroot().iter("VALUE")}
    print(f"settings after MIDI Setup: {values}")
    check(values.get("midiindevice") == EMULATOR and values.get("midioutdevice") == EMULATOR,
          f"MIDI Setup did not store the emulator for input and output: {values}")
    check(values.get("midichannel") == "1", f"the channel is not 1: {values}")


def receive(s, w):
    w.click_button("Receive")
    # The emulator answers at full speed, so the progress window may come and go within a moment.
    seen_progress = False
    deadline = time.monotonic() + 2
    while not seen_progress and time.monotonic() < deadline:
        if s.find_windows("Receiving System"):
            seen_progress = True
            s.x("import", "-window", "root", str(s.artifacts / "receiving.png"))
    print("the progress window was " + ("seen: " + str(s.artifacts / "receiving.png") if seen_progress
                                        else "too quick to be seen"))
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        fail_on_error_box(s)
        if not s.find_windows("Receiving System") and w.pixel(s.grab(), *ROW0) == SKY_BLUE:
            return
        time.sleep(0.2)
    raise Failure("the received System did not appear selected within 60 s")


def check_view(s, w, name, enabled):
    """Screenshot, fixed layout, the first row selected, and which buttons look enabled."""
    def looks_right(shot):
        w.check_layout(shot)
        w.check_disk_name_label(shot)
        check(w.pixel(shot, *ROW0) == SKY_BLUE, f"{name}: the first System is not selected (light sky blue)")
        strength = {b: w.button_strength(shot, b) for b in ALL_BUTTONS}
        weakest_enabled = min(strength[b] for b in enabled)
        check(all(strength[b] < weakest_enabled for b in strength if b not in enabled),
              f"{name}: expected only {enabled} enabled, saw saturations {strength}")

    s.eventually(looks_right)
    s.screenshot(name)


def choose_file(s, title, path, label):
    """Types a full path into the file chooser's name box and accepts it.

    JUCE's own browser (what appears where neither zenity nor kdialog is installed, and what the
    exports always use) takes the typed path on Return, moves to its folder, and a second Return
    presses its Save or Open button."""
    dialog = s.wait_window(title, focused=True)
    box = wait_name_box(s, dialog)
    s.screenshot(f"chooser-{label}")
    s.click(*box)
    s.key("ctrl+a")
    s.type(str(path))
    s.key("Return")
    s.screenshot(f"chooser-{label}-typed")
    s.key("Return")
    s.wait_gone(title)


def open_menu_item(s, w, menu_index, downs):
    s.click(*w.screen(w.menu_title_x(s.grab(), menu_index), 12))
    s.wait_window("menu")
    s.screenshot("menu-open")
    s.key(*(["Down"] * downs), "Return")
    s.wait_gone("menu")


with Session("end_to_end") as s:
    if shutil.which("zenity") or shutil.which("kdialog"):
        print("note: with zenity or kdialog installed, Open and Save As show the system's dialog, "
              "which this test does not know how to drive")
    saved = s.root / "saved"
    saved.mkdir()
    disk_file = saved / "Received.dssdsk"
    zip_file = saved / "Received-soundfonts.zip"

    # First session: New, MIDI Setup, Receive, Save As, quit.
    app = s.start_app()
    w = MainWindow(s, s.wait_window("Tabrel", process=app))
    s.screenshot("start")
    w.click_button("New")
    answer_ok(s, "New Disk")
    s.screenshot("new-disk")
    midi_setup(s, w)
    receive(s, w)
    check_view(s, w, "received", ["New", "Open", "Save As", "Send", "Receive", "Rename", "Remove"])
    w.click_button("Save As")
    choose_file(s, "Choose a file to save...", disk_file, "save-as")
    fail_on_error_box(s)
    check(disk_file.exists(), f"Save As wrote no file at {disk_file}")
    check_view(s, w, "saved", ALL_BUTTONS)
    w.focus()
    s.key("ctrl+q")
    s.wait_exit(app, what="Ctrl+Q after saving")

    # A Disk file is one BSON document: its first four bytes give its length, a zero byte ends it.
    data = disk_file.read_bytes()
    print(f"Disk file {disk_file}: {len(data)} bytes")
    check(len(data) > 10000, f"the Disk file holds only {len(data)} bytes")
    check(int.from_bytes(data[:4], "little") == len(data) and data[-1] == 0,
          "the Disk file is not one complete BSON document")
    check(b"New System 1\0" in data and b"New Disk\0" in data,
          "the Disk file does not hold the names of the Disk and of the received System")

    # Second session: Open the file, Export > Soundfont.
    app = s.start_app()
    w = MainWindow(s, s.wait_window("Tabrel", process=app))
    s.screenshot("restarted")
    w.click_button("Open")
    choose_file(s, "Choose a file to open...", disk_file, "open")
    fail_on_error_box(s)
    check_view(s, w, "opened", ALL_BUTTONS)

    open_menu_item(s, w, 2, 2)  # File, MIDI, Export, System, Help; Export holds Wave, then Soundfont
    choose_file(s, "Choose a ZIP file to save Multisounds as Soundfonts...", zip_file, "export")
    def exported():
        fail_on_error_box(s)
        return zip_file.exists() and zipfile.is_zipfile(zip_file)

    s.until(exported, f"Export wrote no ZIP file at {zip_file}", timeout=2 * PATIENCE)
    # The area the chooser covered is painted again without the pointer moving.
    check_view(s, w, "exported", ALL_BUTTONS)
    if shutil.which("unzip"):
        print(subprocess.run(["unzip", "-l", str(zip_file)], capture_output=True, text=True).stdout)
    with zipfile.ZipFile(zip_file) as z:
        check(z.testzip() is None, "a ZIP entry is damaged")
        entries = z.infolist()
        check(entries and all(e.filename.endswith(".sf2") for e in entries),
              f"the ZIP should hold only .sf2 entries: {[e.filename for e in entries]}")
        for e in entries:
            data = z.read(e)
            check(data[:4] == b"RIFF" and data[8:12] == b"sfbk"
                  and int.from_bytes(data[4:8], "little") == len(data) - 8,
                  f"{e.filename} is not a complete SoundFont 2 file")
    print(f"{len(entries)} SoundFont files in {zip_file}")

    w.focus()
    s.key("ctrl+q")
    s.wait_exit(app, what="Ctrl+Q after exporting")
