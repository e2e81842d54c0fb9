# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the Tabrel window under a private Xvfb server the way a person would: with the pointer,
clicks and key presses sent through xdotool, and screenshots taken with ImageMagick's import.

Every run gets its own X display, home and settings folders; the user's runtime folder (where Tabrel
keeps its one-per-display lock) is the real one, so a Tabrel the user has open on another display
runs on undisturbed. The session ends everything it started (the app, the X servers) when it is
closed, also after a failure or when it is killed.

Python standard library only; the X tools are the ones the setup script installs.

Two settings of the environment run a script in another desktop (ctest registers the scripts that
matter for each once more that way):
  TABREL_GUI_WM=openbox     the openbox window manager runs on each display before the app starts
                            (skipped when openbox is not installed);
  TABREL_GUI_FONTS=more     the app is shown every font the machine has plus the folders named in
                            TABREL_GUI_EXTRA_FONTS (separated by ":"); skipped when that adds no
                            typeface beyond DejaVu, the one the setup script installs;
  TABREL_GUI_FONTS=none     the app is shown no font at all, as on a system without fonts or font
                            configuration.
The app draws its text in the typeface it carries, so none of these may change what it shows.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

LIGHT_GREY = (0xD3, 0xD3, 0xD3)  # the window's background
SKY_BLUE = (0x87, 0xCE, 0xFA)  # buttons, outlines, highlights and the selected row

SKIP = 77  # ctest's SKIP_RETURN_CODE

# How long any one step may take before it counts as failed. A loaded machine (CI's two cores
# shared with a build) can be many times slower than a quiet one; every wait ends the moment its
# condition holds, so a generous bound costs nothing when things are quick.
PATIENCE = 30

def _die_with_parent():
    """Runs in each child before exec: if the test is killed outright (a ctest time-out), the
    kernel ends the X server and the app too, instead of leaving them behind."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def bluish(px):
    """A sky-blue button or selection, possibly shaded by the look and feel's gradient."""
    r, g, b = px
    return b - r >= 40 and b >= 150


def tinted(px):
    """Any shade of the sky-blue glass, enabled or drawn half transparent when disabled."""
    return px[2] - px[0] >= 12


def greyish(px, tolerance=0):
    return all(abs(c - LIGHT_GREY[i]) <= tolerance for i, c in enumerate(px))


class Screenshot:
    """A grab of the whole X screen, read from ImageMagick's binary PPM output."""

    def __init__(self, data):
        # P6 header: magic, width, height, maxval, separated by whitespace, then the raw pixels.
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        check(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def row(self, y, x0, x1):
        return [self.at(x, y) for x in range(x0, x1)]

    def column(self, x, y0, y1):
        return [self.at(x, y) for y in range(y0, y1)]


def runs(values, predicate):
    """(first, last) index pairs of the stretches of `values` where `predicate` holds."""
    found, start = [], None
    for i, v in enumerate(values):
        if predicate(v) and start is None:
            start = i
        elif not predicate(v) and start is not None:
            found.append((start, i - 1))
            start = None
    if start is not None:
        found.append((start, len(values) - 1))
    return found


class Window:
    def __init__(self, wid, x, y, w, h):
        self.wid, self.x, self.y, self.w, self.h = wid, x, y, w, h

    def __repr__(self):
        return f"window {self.wid} at ({self.x}, {self.y}) size {self.w} x {self.h}"


def more_fonts():
    """Font folders beyond DejaVu's that a machine may have, for TABREL_GUI_FONTS=more."""
    folders = [d for d in os.environ.get("TABREL_GUI_EXTRA_FONTS", "").split(":") if d]
    for d in ("/usr/share/fonts", "/usr/local/share/fonts"):
        if os.path.isdir(d):
            folders.append(d)
    others = [f for d in folders for f in Path(d).rglob("*.[ot]tf") if "DejaVu" not in f.name]
    return folders if others else []


class Session:
    def __init__(self, test_name, screen="1024x768"):
        args = dict(a.split("=", 1) for a in sys.argv[1:] if "=" in a)
        self.app = args.get("app") or os.environ.get("TABREL_APP", "")
        self.cli_path = args.get("cli", "")
        default_artifacts = args.get("artifacts") or os.path.join(os.getcwd(), "artifacts")
        self.test_name = test_name
        self.screen_size = screen
        self.window_manager = os.environ.get("TABREL_GUI_WM", "")
        self.fonts = os.environ.get("TABREL_GUI_FONTS", "")
        mode = (f".{self.window_manager}" if self.window_manager else "") + (f".{self.fonts}-fonts" if self.fonts else "")
        self.artifacts = Path(os.environ.get("TABREL_ARTIFACTS") or default_artifacts) / "gui" / (test_name + mode)
        self.processes = []
        self.servers = []
        self.xvfb = None
        self.root = Path(tempfile.mkdtemp(prefix=f"tabrel-{test_name}-"))
        self.home = self.root / "home"
        self.config = self.root / "config"
        self.work = self.root / "work"
        for d in (self.home, self.config, self.work):
            d.mkdir()
        self.step = 0

    # ---- set-up and tear-down -------------------------------------------------------------

    def __enter__(self):
        missing = [t for t in ("Xvfb", "xdotool", "import", "xwininfo") if shutil.which(t) is None]
        if missing:
            print("skipped: missing " + ", ".join(missing))
            sys.exit(SKIP)
        if not self.app or not os.access(self.app, os.X_OK):
            print(f"skipped: no Tabrel executable at '{self.app}'")
            sys.exit(SKIP)
        if self.window_manager and shutil.which(self.window_manager) is None:
            print(f"skipped: the window manager {self.window_manager} is not installed")
            sys.exit(SKIP)
        if self.fonts == "more" and not more_fonts():
            print("skipped: no fonts beyond DejaVu (install fonts-liberation2 or fonts-noto-core, or name a "
                  "folder of fonts in TABREL_GUI_EXTRA_FONTS)")
            sys.exit(SKIP)
        self.artifacts.mkdir(parents=True, exist_ok=True)
        for old in self.artifacts.glob("*.png"):
            old.unlink()
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(sig, self._interrupted)
        self._start_xvfb()
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and self.xvfb is not None:
            try:
                self.screenshot("failure")
            except Exception as e:  # the grab is a courtesy; the original error matters
                print(f"(no failure screenshot: {e})")
        if kind is not None:
            for log in sorted(self.root.glob("app-*.log")):
                print(f"--- {log.name}:\n{log.read_text(errors='replace')[-3000:]}")
        self.close()
        if kind is Failure:
            print(f"FAILED: {value}")
            sys.exit(1)
        return False

    def _interrupted(self, signum, frame):
        self.close()
        sys.exit(128 + signum)

    def _start_xvfb(self):
        self.xvfb, self.display = self.start_display()
        self.env = self.env_for(self.display)
        print(f"Xvfb {self.screen_size} on display {self.display}"
              f"{' with ' + self.window_manager if self.window_manager else ''}"
              f"{' with more fonts' if self.fonts == 'more' else ''}; temporary folder {self.root}")

    def start_display(self, screen=None):
        """Starts one more private X server (of the session's screen size, or `screen`); returns
        (process, display name)."""
        # Xvfb picks a free display number itself and writes it to the pipe once it accepts clients.
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{screen or self.screen_size}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        self.servers.append(xvfb)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 15
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        check(number.strip().isdigit(), "Xvfb did not start")
        display = ":" + number.strip().decode()
        if self.window_manager:
            self.start_window_manager(display)
        return xvfb, display

    def start_window_manager(self, display):
        """Starts the window manager on `display` and waits until it has taken the screen (it
        names itself on the root window, as window managers do)."""
        env = self.env_for(display)
        wm = subprocess.Popen([self.window_manager], cwd=self.root, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        self.servers.insert(0, wm)  # ended before its X server

        def running():
            r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
                               text=True, timeout=PATIENCE)
            return "window id" in r.stdout

        self.until(running, f"{self.window_manager} did not start on {display}", timeout=15, process=wm)

    def env_for(self, display):
        # The built-in emulator keeps its memory under XDG_DATA_HOME: never the user's.
        env = dict(os.environ, DISPLAY=display, HOME=str(self.home), XDG_CONFIG_HOME=str(self.config),
                   XDG_DATA_HOME=str(self.home / ".local" / "share"))
        for name in ("TABREL_ARTIFACTS", "TABREL_GUI_WM", "TABREL_GUI_FONTS", "TABREL_GUI_EXTRA_FONTS",
                     "GDK_SCALE", "GDK_DPI_SCALE"):
            env.pop(name, None)
        # The font folders the framework looks in (this list before fontconfig's configuration).
        if self.fonts == "more":
            env["JUCE_FONT_PATH"] = ";".join(more_fonts())
        elif self.fonts == "none":
            (self.root / "no-fonts").mkdir(exist_ok=True)
            env["JUCE_FONT_PATH"] = str(self.root / "no-fonts")
        return env

    def close(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait()
        self.processes = []
        for xvfb in self.servers:
            if xvfb.poll() is None:
                xvfb.terminate()
                try:
                    xvfb.wait(5)
                except subprocess.TimeoutExpired:
                    xvfb.kill()
                    xvfb.wait()
        self.servers = []
        self.xvfb = None
        shutil.rmtree(self.root, ignore_errors=True)

    # ---- the application --------------------------------------------------------------------

    def start_app(self, env=None, args=()):
        """Starts Tabrel on the session's display (or with `env`, another display's)."""
        log = open(self.root / f"app-{len(self.processes)}.log", "wb")
        p = subprocess.Popen([self.app, *args], cwd=self.work, env=env or self.env, stdout=log,
                             stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        self.processes.append(p)
        return p

    def start_app_like(self, command):
        """Starts another program on the session's display (ended with the session)."""
        p = subprocess.Popen(command, cwd=self.work, env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        self.processes.append(p)
        return p

    def cli(self, *args):
        """Runs tabrel-cli in the session's environment; its standard output."""
        r = subprocess.run([self.cli_path, *args], env=self.env, capture_output=True, text=True, timeout=60)
        check(r.returncode == 0, f"tabrel-cli {' '.join(args)} failed: {r.stderr}")
        return r.stdout

    def wait_exit(self, process, timeout=PATIENCE, what="the program"):
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{what}: the process is still running after {timeout} s")

    # ---- X helpers -----------------------------------------------------------------------

    def x(self, *args, check_rc=True, env=None):
        r = subprocess.run(list(args), env=env or self.env, capture_output=True, text=True, timeout=PATIENCE)
        if check_rc and r.returncode != 0:
            raise Failure(f"{' '.join(args)} failed: {r.stderr.strip()}")
        return r.stdout

    def find_windows(self, title, env=None):
        """Visible windows whose title is exactly `title`."""
        out = self.x("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check_rc=False, env=env)
        return [w for w in out.split() if w.strip()]

    def until(self, condition, message, timeout=PATIENCE, process=None):
        """Polls `condition` until it returns something true, which it returns; fails with
        `message` when the time is up, or early when `process` has ended."""
        deadline = time.monotonic() + timeout
        while True:
            result = condition()
            if result:
                return result
            if process is not None and process.poll() is not None:
                raise Failure(f"Tabrel ended with exit code {process.returncode}: {message}")
            if time.monotonic() > deadline:
                raise Failure(f"{message} within {timeout} s")
            time.sleep(0.05)

    def wait_window(self, title, timeout=PATIENCE, process=None, env=None, focused=False):
        """Waits for a mapped window titled `title` (a regular expression); with `focused`, also
        until it has the keyboard focus, as keys meant for it need. Fails early when `process`
        ends first. What the window shows is for `eventually` to wait for: mapped is not painted."""
        def mapped():
            wins = self.find_windows(title, env)
            win = self.geometry(wins[-1], env) if wins else None
            return win if win is not None and win.w > 1 and win.h > 1 else None

        win = self.until(mapped, f'no window titled "{title}"', timeout, process)
        if focused:
            self.wait_focus(win, env=env, timeout=timeout)
        return win

    def focused_window(self, env=None):
        return self.x("xdotool", "getwindowfocus", "-f", check_rc=False, env=env).strip()

    def wait_focus(self, win, env=None, timeout=PATIENCE):
        """Waits until `win` has the keyboard focus (the program gives it to a window it shows;
        until its X request is handled, keys go wherever the focus was)."""
        self.until(lambda: self.focused_window(env) == win.wid, f"{win} did not get the keyboard focus", timeout)

    def wait_title(self, title, timeout=PATIENCE):
        """Waits until a visible window's title matches `title` (a regular expression)."""
        self.until(lambda: self.find_windows(title), f'no window title became "{title}"', timeout)

    def wait_gone(self, title, timeout=PATIENCE):
        self.until(lambda: not self.find_windows(title), f'the window titled "{title}" did not go', timeout)

    def geometry(self, wid, env=None):
        out = self.x("xdotool", "getwindowgeometry", "--shell", str(wid), env=env)
        v = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return Window(str(wid), int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"]))

    def click(self, x, y, repeat=1):
        """A click (or with `repeat` 2, a double click) of the first button at (x, y)."""
        self.point(x, y)
        if repeat == 1:
            self.x("xdotool", "click", "1")
        else:
            self.x("xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1")

    def pointer(self):
        out = self.x("xdotool", "getmouselocation", "--shell")
        v = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(v["X"]), int(v["Y"])

    def point(self, x, y):
        """Moves the pointer to (x, y) and waits until the server has it there. (xdotool's own
        mousemove --sync waits 15 s, then gives up, when the pointer is there already.)"""
        if self.pointer() != (x, y):
            self.x("xdotool", "mousemove", str(x), str(y))
            self.until(lambda: self.pointer() == (x, y), f"the pointer did not get to ({x}, {y})")

    def focus(self, win, env=None):
        """Gives `win` the keyboard focus, as a person's click on a window would, and waits
        until it has it."""
        self.x("xdotool", "windowfocus", win.wid, check_rc=False, env=env)
        self.wait_focus(win, env=env)

    def key(self, *keys, window=None, env=None):
        if window is not None:
            self.focus(window, env=env)
        for k in keys:
            self.x("xdotool", "key", k, env=env)
            time.sleep(0.15)

    def type(self, text):
        self.x("xdotool", "type", "--delay", "20", text)
        time.sleep(0.2)

    def eventually(self, checks, timeout=PATIENCE, env=None):
        """Runs `checks` on fresh screen grabs until it passes (a busy machine may still be painting)
        or the time is up, then raises its last failure. Returns the grab that passed."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.grab(env)
            try:
                checks(shot)
                return shot
            except Failure:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.3)

    def grab(self, env=None):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=env or self.env,
                              capture_output=True, timeout=20).stdout
        return Screenshot(data)

    def screenshot(self, name, env=None):
        time.sleep(0.3)  # let the last repaint land
        self.step += 1
        path = self.artifacts / f"{self.step:02d}-{name}.png"
        self.x("import", "-window", "root", str(path), env=env)
        print(f"screenshot: {path}")
        return path
