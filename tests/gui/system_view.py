# SPDX-License-Identifier: GPL-3.0-or-later
"""The System window's places and the file chooser, for the scripts that drive them."""

from gui_session import SKY_BLUE, bluish, check, runs

VIEW_W, VIEW_H = 1000, 720
HEADER = 28  # a table's column header
ROW = 20     # a table's rows


def dialog_buttons(shot, dialog):
    """Centres of the sky-blue buttons along the bottom of an alert window, left to right."""
    # The buttons end at 95 % of the window's height; their glass is lighter in its upper half, so
    # look for the saturated lower half from the bottom edge upwards. A button's label can reach
    # down into the row looked at (with Liberation Sans as the typeface, the letters of "Cancel"
    # cross the first row that has glass) and cut its glass into pieces narrower than a button:
    # stretches of glass closer than two buttons ever stand are one button.
    bottom = dialog.y + int(dialog.h * 0.95)
    for y in range(bottom - 2, bottom - 30, -2):
        glass = []
        for a, b in runs(shot.row(y, dialog.x, dialog.x + dialog.w), bluish):
            if glass and a - glass[-1][1] <= 12:
                glass[-1] = (glass[-1][0], b)
            else:
                glass.append((a, b))
        found = [(dialog.x + a, dialog.x + b) for a, b in glass if b - a > 30]
        if found:
            return [((a + b) // 2, y) for a, b in found]
    return []


def name_box(shot, dialog):
    """Centre of JUCE's file browser's name box, the white field of one line below the white list
    of files; None until both are painted."""
    x = dialog.x + dialog.w // 2
    whites = [(dialog.y + a, dialog.y + b) for a, b in
              runs(shot.column(x, dialog.y, dialog.y + dialog.h), lambda p: p == (255, 255, 255)) if b - a >= 8]
    if len(whites) < 2 or whites[-1][1] - whites[-1][0] > 40 or whites[-2][1] - whites[-2][0] < 100:
        return None
    top, bottom = whites[-1]
    return (x, (top + bottom) // 2)


def wait_name_box(s, dialog):
    shot = s.eventually(lambda shot: check(name_box(shot, dialog), "the file chooser shows no name box below its list"))
    return name_box(shot, dialog)


def choose_listed_file(s, title, row):
    """JUCE's own browser of several files, whose name box takes no typing: a click on the
    file's row in the list (`row` the screen point), then, once the name box shows the choice,
    a click on its Open button. (A double click can fall on the moment the browser reads its
    folder again, which it does when the program becomes active; the choice made stays.)"""
    dialog = s.wait_window(title, focused=True)
    box = wait_name_box(s, dialog)
    s.eventually(lambda shot: check(any(max(shot.at(x, row[1])) < 100 for x in range(row[0], row[0] + 60)),
                                    "the file's row is not in the chooser's list"))
    s.click(*row)

    def chosen(shot):
        check(any(max(shot.at(x, box[1])) < 100 for x in range(dialog.x + 60, box[0])), "the name box shows no file")
        check(len(dialog_buttons(shot, dialog)) == 2, "Open is not enabled beside Cancel")

    s.click(*dialog_buttons(s.eventually(chosen), dialog)[-1])
    s.wait_gone(title)


def choose_file(s, title, path):
    """JUCE's own file browser: the path typed into its name box, then Return twice. (A path
    typed is taken as it is; a double click in the list can fall on the moment the browser reads
    its folder again, which it does when the program becomes active.)"""
    dialog = s.wait_window(title, focused=True)
    s.click(*wait_name_box(s, dialog))
    s.key("ctrl+a")
    s.type(str(path))
    s.key("Return", "Return")
    s.wait_gone(title)


class SystemWindow:
    """Places in the System window's 1000 x 720 content (as SystemViewComponent lays it out)."""
    PROGRAMS = (10, 28, 360, 244)
    MULTISOUNDS = (380, 28, 610, 186)
    MEMORY = (380, 222, 610, 44)
    SOUNDS = (10, 302, 980, 132)
    KEYBOARD = (10, 442, 980, 60)
    WAVEFORM = (10, 510, 732, 166)  # its ruler on top; the loop seam to its right
    LOOP_SEAM = (750, 510, 240, 152)

    def __init__(self, s, win):
        self.s, self.win = s, win
        self.border = (win.w - VIEW_W) // 2
        self.title_bar = win.h - VIEW_H - 2 * self.border

    def screen(self, cx, cy):
        return (self.win.x + self.border + cx, self.win.y + self.border + self.title_bar + cy)

    def pixel(self, shot, cx, cy):
        return shot.at(*self.screen(cx, cy))

    def row_centre(self, table, row):
        x, y, w, h = table
        return (x + 60, y + HEADER + ROW * row + ROW // 2)

    def click_row(self, table, row):
        self.s.click(*self.screen(*self.row_centre(table, row)))

    def row_selected(self, shot, table, row):
        """The row's background at its right end, clear of any text, is the selection's blue."""
        tx, ty, tw, th = table
        x, y = self.row_centre(table, row)
        return self.pixel(shot, tx + tw - 30, y) == SKY_BLUE

    def key_x(self, key):
        """The middle of a white key of the strip, a piano of 75 white keys (KeyboardStrip)."""
        x, y, w, h = self.KEYBOARD
        white = key // 12 * 7 + [0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6][key % 12]
        return x + (white * w // 75 + (white + 1) * w // 75) // 2
