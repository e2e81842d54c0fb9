# SPDX-License-Identifier: GPL-3.0-or-later
"""Run straight from the build folder (nothing installed), the main window and a System window
carry the program's icon as the window manager reads it: _NET_WM_ICON, 128 x 128 pixels drawn
from the packaging's SVG (the dark case on a clear ground, the display with its light-blue wave,
the white keys)."""

import subprocess
import sys

from gui_session import Session, check

args = dict(a.split("=", 1) for a in sys.argv[1:] if "=" in a)
cli = args.get("cli", "")


def icon_of(s, win):
    """The window's _NET_WM_ICON: width, height and the ARGB pixels, row by row."""
    out = s.x("xprop", "-id", win.wid, "-f", "_NET_WM_ICON", "32c", " = $0+\n", "_NET_WM_ICON")
    check("=" in out and "not found" not in out, f"{win} has no _NET_WM_ICON: {out.strip()}")
    values = [int(v) for v in out.split("=", 1)[1].replace("\n", "").split(",") if v.strip()]
    width, height, pixels = values[0], values[1], values[2:]
    check(len(pixels) == width * height, f"_NET_WM_ICON holds {len(pixels)} pixels for {width} x {height}")
    return width, height, pixels


def check_icon(s, win, what):
    width, height, pixels = icon_of(s, win)
    check((width, height) == (128, 128), f"the {what}'s icon is {width} x {height}, not 128 x 128")

    def argb(x, y):
        p = pixels[y * width + x]
        return (p >> 24) & 255, (p >> 16) & 255, (p >> 8) & 255, p & 255

    # Places of the SVG's drawing (its canvas is 128 units): each is what it is there.
    a, r, g, b = argb(2, 64)
    check(a == 0, f"the {what}'s icon is not clear outside the case (alpha {a})")
    a, r, g, b = argb(10, 64)
    check(a == 255 and max(r, g, b) < 90, f"the {what}'s icon case at (10, 64) is {(a, r, g, b)}, not dark")
    a, r, g, b = argb(64, 102)
    check(a == 255 and min(r, g, b) > 220, f"the {what}'s icon keys at (64, 102) are {(a, r, g, b)}, not white")
    a, r, g, b = argb(100, 42)
    check(a == 255 and b > 200 and r < 180, f"the {what}'s icon wave at (100, 42) is {(a, r, g, b)}, not light blue")


with Session("window_icon") as s:
    disk_file = s.work / "demo.dssdsk"
    r = subprocess.run([cli, "receive", str(disk_file), "--in", "DSS-1 Emulator", "--out", "DSS-1 Emulator"],
                       env=s.env, capture_output=True, text=True, timeout=60)
    check(r.returncode == 0, f"tabrel-cli receive failed: {r.stderr}")

    app = s.start_app(args=[str(disk_file)])
    s.wait_title(r"Tabrel - demo\.dssdsk")
    main = s.wait_window(r"Tabrel - demo\.dssdsk", process=app)
    check_icon(s, main, "main window")

    # Ctrl+I shows the selected (first) System.
    s.key("ctrl+i", window=main)
    system = s.wait_window("System New System 1", process=app)
    check_icon(s, system, "System window")
    s.screenshot("windows-with-icons")
    print("window icon test passed")
