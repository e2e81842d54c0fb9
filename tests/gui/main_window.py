# SPDX-License-Identifier: GPL-3.0-or-later
"""The Tabrel main window as a person sees it: where its controls are, in coordinates of the
fixed 540 x 280 content below the framework's title bar, and checks of its look on a screenshot."""

from gui_session import LIGHT_GREY, SKY_BLUE, check, greyish, runs, tinted

CONTENT_W, CONTENT_H = 540, 280


class MainWindow:
    """The Tabrel window and the places of its controls in content coordinates."""

    BUTTONS = {  # (x, y, w, h) inside the content
        "New": (25, 80, 90, 24), "Open": (25, 120, 90, 24), "Save": (25, 160, 90, 24),
        "Save As": (25, 200, 90, 24), "Send": (425, 80, 90, 24), "Receive": (425, 120, 90, 24),
        "Rename": (425, 160, 90, 24), "Remove": (425, 200, 90, 24),
        "Down": (352, 248, 20, 16), "Up": (380, 248, 20, 16),
    }
    LIST = (140, 80, 260, 160)

    def __init__(self, session, win):
        self.s = session
        self.win = win
        # Whatever is left of the 540 x 280 content is border (left, right, bottom) and title bar.
        self.border = (win.w - CONTENT_W) // 2
        self.title_bar = win.h - CONTENT_H - 2 * self.border

    def screen(self, cx, cy):
        """Screen position of a content point."""
        return (self.win.x + self.border + cx, self.win.y + self.border + self.title_bar + cy)

    def pixel(self, shot, cx, cy):
        return shot.at(*self.screen(cx, cy))

    def button_strength(self, shot, name):
        """How saturated a button's lower glass is: disabled buttons are drawn half transparent."""
        x, y, bw, bh = self.BUTTONS[name]
        r, g, b = self.pixel(shot, x + 10, y + 20)
        return b - r

    def check_layout(self, shot):
        """The Disk view's fixed layout: light grey background, the sky-blue buttons and list
        outline at their places, the menu bar across the top and the two arrows below the list."""
        for cx, cy in ((127, 150), (12, 262), (412, 230), (480, 70), (300, 24), (130, 110)):
            px = self.pixel(shot, cx, cy)
            check(greyish(px), f"the background at content ({cx}, {cy}) is {px}, not light grey {LIGHT_GREY}")
        check(not greyish(self.pixel(shot, 300, 20), 4) and not greyish(self.pixel(shot, 530, 5), 4),
              "the menu bar does not cover the top 24 pixels")
        for name, (x, y, bw, bh) in self.BUTTONS.items():
            if name in ("Up", "Down"):
                continue
            # The glass pill, tinted sky blue from end to end.
            across = runs([self.pixel(shot, cx, y + 20) for cx in range(x - 10, x + bw + 10)], tinted)
            down = runs([self.pixel(shot, x + 10, cy) for cy in range(y - 10, y + bh + 10)], tinted)
            check(across and down, f"no sky-blue button {name} at content ({x}, {y})")
            left, right = across[0][0] + x - 10, across[-1][1] + x - 10
            top, bottom = down[0][0] + y - 10, down[-1][1] + y - 10
            check(abs(left - x) <= 5 and abs(right - (x + bw - 1)) <= 5 and abs(top - y) <= 2
                  and abs(bottom - (y + bh - 1)) <= 2,
                  f"button {name} spans x {left}..{right}, y {top}..{bottom}; expected ({x}, {y}, {bw}, {bh})")
        lx, ly, lw, lh = self.LIST
        for cx, cy in ((lx, ly + 100), (lx + 1, ly + 100), (lx + lw - 1, ly + 100), (lx + lw - 2, ly + 100),
                       (lx + 100, ly + lh - 1), (lx + 100, ly + lh - 2), (lx + 100, ly)):
            check(self.pixel(shot, cx, cy) == SKY_BLUE, f"the list's outline is missing at content ({cx}, {cy})")
        check(greyish(self.pixel(shot, lx - 1, ly + 100)) and greyish(self.pixel(shot, lx + lw, ly + 100)),
              "the list is wider than (140, 80, 260, 160)")
        # The arrows: triangles, black when enabled and faded when not, the down arrow widest at its
        # top, the up arrow at its bottom.
        for name, widest_at_top in (("Down", True), ("Up", False)):
            x, y, bw, bh = self.BUTTONS[name]
            dark = 40 if self.arrow_enabled(shot, name) else 175
            widths = [sum(1 for cx in range(x, x + bw) if max(self.pixel(shot, cx, cy)) < dark)
                      for cy in range(y, y + bh)]
            rows = [n for n in widths if n]
            check(len(rows) >= 6, f"no black arrow in {name} at content ({x}, {y})")
            check((rows[0] > rows[-1]) == widest_at_top, f"the {name} arrow points the wrong way: {widths}")

    def rows_shown(self, shot):
        """How many rows of the list hold text (JUCE's rows are 22 pixels high, below the list's
        2-pixel outline)."""
        lx, ly = self.LIST[0], self.LIST[1] + 2
        return sum(1 for row in range(7)
                   if any(max(self.pixel(shot, x, y)) < 80
                          for x in range(lx + 5, lx + 200, 2) for y in range(ly + 22 * row + 4, ly + 22 * row + 18)))

    def focused_buttons(self, shot):
        """The buttons drawn with the keyboard focus's dark blue outline (0x1E5AA8) on their left end."""
        def ring(px):
            return abs(px[0] - 0x1E) <= 40 and abs(px[1] - 0x5A) <= 40 and abs(px[2] - 0xA8) <= 40
        return [name for name, (x, y, bw, bh) in self.BUTTONS.items() if name not in ("Up", "Down")
                and any(ring(self.pixel(shot, cx, y + bh // 2)) for cx in range(x, x + 4))]

    def arrow_enabled(self, shot, name):
        """An enabled arrow is drawn black; a disabled one faded (nothing darker than mid grey)."""
        x, y, bw, bh = self.BUTTONS[name]
        darkest = min(max(self.pixel(shot, cx, cy)) for cx in range(x, x + bw) for cy in range(y, y + bh))
        return darkest < 40

    def check_disk_name_label(self, shot):
        """After New or Open: "Disk name:" at (25, 40, 90, 24), the name itself from x 115."""
        columns = [cx for cx in range(0, CONTENT_W)
                   if any(max(self.pixel(shot, cx, cy)) < 80 for cy in range(40, 64))]
        check(columns and 25 <= columns[0] <= 34, "no label text at (25, 40)")
        starts = [b for a, b in zip(columns, columns[1:]) if b - a > 8]
        check(starts and 115 <= starts[0] <= 125,
              f"the Disk name does not start at x 115 (text columns start at {columns[0]}, gaps end at {starts})")

    def menu_title_x(self, shot, index):
        """Centre x of the index-th title of the menu bar, found by the gaps between its words."""
        columns = [cx for cx in range(0, CONTENT_W) if any(max(self.pixel(shot, cx, cy)) < 80 for cy in range(4, 20))]
        groups, start = [], None
        for a, b in zip([None] + columns, columns + [None]):
            if start is None:
                start = b
            elif b is None or b - a > 8:
                groups.append((start, a))
                start = b
        check(len(groups) > index, f"the menu bar shows {len(groups)} titles, not {index + 1} or more")
        return (groups[index][0] + groups[index][1]) // 2

    def click_button(self, name):
        x, y, w, h = self.BUTTONS[name]
        self.s.click(*self.screen(x + w // 2, y + h // 2))

    def close_button(self):
        """Centre of the rightmost title-bar button (the close button: buttons sit on the right)."""
        size = self.title_bar
        return (self.win.x + self.win.w - self.border - size // 2 - 2,
                self.win.y + self.border + size // 2)

    def focus(self):
        """Keyboard focus for the window: the pointer rests on its title and X focuses it."""
        self.s.point(self.win.x + self.win.w // 3, self.win.y + self.border + self.title_bar // 2)
        self.s.focus(self.win)
