"""The System window's places and the file chooser, for the scripts that drive them."""

from gui_session import SKY_BLUE, check, runs

VIEW_W, VIEW_H = 1000, 720
HEADER = 28  # a table's column header
ROW = 20     # a table's rows


def choose_file(s, title, path):
    """JUCE's own file browser: the path typed into its name box, then Return twice."""
    dialog = s.wait_window(title)
    shot = s.grab()
    x = dialog.x + dialog.w // 2
    whites = [(dialog.y + a, dialog.y + b) for a, b in
              runs(shot.column(x, dialog.y, dialog.y + dialog.h), lambda p: p == (255, 255, 255)) if b - a >= 8]
    check(whites, "no text field found in the file chooser")
    s.click(x, (whites[-1][0] + whites[-1][1]) // 2)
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
    WAVEFORM = (10, 510, 980, 166)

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
        x, y, w, h = self.KEYBOARD
        return x + (key * w) // 128 + w // 256
