"""A newcomer's session, driven like a person: New, choose the built-in DSS-1 Emulator in MIDI
Setup, Receive, Save As into a folder, quit; start again, Open that file, Export > Soundfont.
The files written are checked, and every step leaves a screenshot."""

import shutil
import subprocess
import time
import xml.etree.ElementTree as ElementTree
import zipfile

from gui_session import SKY_BLUE, Failure, Session, bluish, check, greyish, runs
from main_window import MainWindow

EMULATOR = "DSS-1 Emulator"
ROW0 = (350, 91)  # a point of the list's first row, clear of its text
ALL_BUTTONS = ["New", "Open", "Save", "Save As", "Send", "Receive", "Rename", "Remove"]


def fail_on_error_box(s):
    if s.find_windows("Error:"):
        raise Failure("the program showed an error box")


def answer_ok(s, title):
    s.wait_window(title)
    s.screenshot("question-" + title.lower().replace(" ", "-"))
    s.key("Return")
    s.wait_gone(title)


def dialog_buttons(s, dialog):
    """Centres of the sky-blue buttons along the bottom of an alert window, left to right."""
    # The buttons end at 95 % of the window's height; their glass is lighter in its upper half, so
    # look for the saturated lower half from the bottom edge upwards.
    shot = s.grab()
    bottom = dialog.y + int(dialog.h * 0.95)
    for y in range(bottom - 2, bottom - 30, -2):
        found = [(dialog.x + a, dialog.x + b) for a, b in runs(shot.row(y, dialog.x, dialog.x + dialog.w), bluish)
                 if b - a > 30]
        if found:
            return [((a + b) // 2, y) for a, b in found]
    return []


def combo_boxes(s, dialog):
    """Centres of the alert window's combo boxes, found by their one-pixel sky-blue outlines."""
    x = dialog.x + dialog.w // 2
    shot = s.grab()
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
    s.wait_window("menu", 5)
    s.screenshot(f"midi-setup-{label}-list")
    # The list opens on the selected item, the first one with fresh settings; Up goes round to the
    # last. The settings file read after Ok shows whether the right one was taken.
    s.key("Up", "Return")
    s.wait_gone("menu", 5)


def midi_setup(s, w):
    w.focus()
    s.key("ctrl+m")
    dialog = s.wait_window("MIDI Setup")
    s.screenshot("midi-setup")
    combos = combo_boxes(s, dialog)
    check(len(combos) == 3, f"expected the three combo boxes of MIDI Setup, found {len(combos)}")
    pick_last_item(s, combos[0], "in", dialog)
    pick_last_item(s, combos[1], "out", dialog)
    s.screenshot("midi-setup-chosen")
    buttons = dialog_buttons(s, dialog)
    check(len(buttons) == 2, f"expected Ok and Cancel in MIDI Setup, found {len(buttons)} buttons")
    s.click(*buttons[0])  # Ok
    s.wait_gone("MIDI Setup")

    # Ok writes the settings file at once.
    config = s.config / "Tabrel" / "Tabrel.config"
    deadline = time.monotonic() + 5
    while not config.exists() and time.monotonic() < deadline:
        time.sleep(0.1)
    check(config.exists(), f"no settings file at {config} after Ok")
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

    w.rest_pointer()
    s.eventually(looks_right)
    s.screenshot(name)


def choose_file(s, title, path, label):
    """Types a full path into the file chooser's name box and accepts it.

    JUCE's own browser (what appears where neither zenity nor kdialog is installed, and what the
    exports always use) takes the typed path on Return, moves to its folder, and a second Return
    presses its Save or Open button."""
    dialog = s.wait_window(title)
    s.screenshot(f"chooser-{label}")
    name_box = filename_box(s, dialog)
    s.click(*name_box)
    s.key("ctrl+a")
    s.type(str(path))
    s.key("Return")
    s.screenshot(f"chooser-{label}-typed")
    s.key("Return")
    s.wait_gone(title)


def filename_box(s, dialog):
    """The file name box: the last white text field above the chooser's buttons."""
    shot = s.grab()
    x = dialog.x + dialog.w // 2
    whites = [(dialog.y + a, dialog.y + b) for a, b in
              runs(shot.column(x, dialog.y, dialog.y + dialog.h), lambda p: p == (255, 255, 255)) if b - a >= 8]
    check(whites, "no text field found in the file chooser")
    top, bottom = whites[-1]
    return (x, (top + bottom) // 2)


def open_menu_item(s, w, menu_index, downs):
    s.click(*w.screen(w.menu_title_x(s.grab(), menu_index), 12))
    s.wait_window("menu", 5)
    s.screenshot("menu-open")
    s.key(*(["Down"] * downs), "Return")
    s.wait_gone("menu", 5)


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
    s.wait_exit(app, 10, "Ctrl+Q after saving")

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
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        fail_on_error_box(s)
        if zip_file.exists() and zipfile.is_zipfile(zip_file):
            break
        time.sleep(0.2)
    check(zip_file.exists(), f"Export wrote no ZIP file at {zip_file}")
    # Seen under Xvfb (no compositor): the area the chooser covered is not repainted until the
    # next X event reaches the program. Record it; a person's next pointer move mends it.
    time.sleep(1)
    if not greyish(w.pixel(s.grab(), 127, 150)):
        print(f"note: the window stayed unpainted after the chooser closed, until the pointer moved "
              f"({s.screenshot('exported-before-pointer-move')})")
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
    s.wait_exit(app, 10, "Ctrl+Q after exporting")
