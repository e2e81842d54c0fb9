# SPDX-License-Identifier: GPL-3.0-or-later
"""Without a display Tabrel says so and ends with exit code 1 (no crash, no silent exit); asked for its
version or its help, it answers and ends with exit code 0, display or none."""

import os
import re
import subprocess
import sys
import time
from pathlib import Path

MESSAGE = "Tabrel needs a display; use tabrel-cli on machines without one."

args = dict(a.split("=", 1) for a in sys.argv[1:] if "=" in a)
app = args.get("app", "")
if not os.access(app, os.X_OK):
    print(f"skipped: no Tabrel executable at '{app}'")
    sys.exit(77)

def server_exists(n):
    return Path(f"/tmp/.X11-unix/X{n}").exists() or Path(f"/tmp/.X{n}-lock").exists()


# The surest "no display": a network and mount namespace of its own, where no X server of the
# machine can be reached (an empty /tmp/.X11-unix, no abstract or TCP sockets of the host's), so a
# server that another program starts on :0 meanwhile is neither met nor disturbed. Where such a
# namespace cannot be made (no unshare, no right to it), the machine's own view is used instead.
HIDE_SERVERS = 'mount -t tmpfs tmpfs /tmp/.X11-unix && exec "$@"'


def isolation():
    for unshare in (["unshare", "--net", "--mount"], ["unshare", "--map-root-user", "--net", "--mount"]):
        prefix = unshare + ["sh", "-c", HIDE_SERVERS, "sh"]
        try:
            r = subprocess.run(prefix + ["sh", "-c", "! ls /tmp/.X11-unix | grep -q ."], capture_output=True, timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            continue
        if r.returncode == 0:
            return prefix
    return None


prefix = isolation()
print("isolated from the machine's X servers" if prefix else "not isolated: the machine's X servers are visible")
# A display number that no X server has (the framework opens ":0.0" when DISPLAY is unset, so
# without isolation "unset" is tried only where no server :0 exists).
free = next(n for n in range(917, 1017) if not server_exists(n))
cases = [("DISPLAY names no server", {"DISPLAY": f":{free}"}, free)]
if prefix or not server_exists(0):
    cases.append(("DISPLAY unset", {}, 0))

failed = False
for name, extra, number in cases:
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(extra)
    p = subprocess.Popen((prefix or []) + [app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    # Watched while it runs: without isolation another program's X server (on a shared machine,
    # one that picks the lowest free number) may take the display meanwhile, and the run says
    # nothing about Tabrel then.
    taken, deadline = False, time.monotonic() + 30
    while p.poll() is None and time.monotonic() < deadline:
        taken = taken or (prefix is None and server_exists(number))
        time.sleep(0.005)
    if p.poll() is None:
        p.kill()
        p.wait()
    stderr = p.stderr.read()
    print(f"{name}: exit code {p.returncode}, stderr {stderr.strip()!r}")
    if p.returncode != 1 or stderr.strip() != MESSAGE:
        if prefix is None and (taken or server_exists(number)):
            print(f"not judged: {name}: an X server appeared on display :{number} during the run")
            continue
        print(f"FAILED: {name}: expected exit code 1 and {MESSAGE!r}")
        failed = True
# --version and --help need no display: answered on standard output, exit code 0, nothing on stderr.
for flag, expected in (("--version", r"Tabrel \d+\.\d+\.\d+\n"), ("--help", r"Usage: Tabrel \[FILE\]\n(.+\n)+")):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["DISPLAY"] = f":{free}"
    r = subprocess.run((prefix or []) + [app, flag], env=env, capture_output=True, text=True, timeout=30)
    print(f"{flag}: exit code {r.returncode}, stdout {r.stdout!r}, stderr {r.stderr!r}")
    if r.returncode != 0 or not re.fullmatch(expected, r.stdout) or r.stderr:
        print(f"FAILED: {flag}: expected exit code 0 and the answer on standard output alone")
        failed = True
sys.exit(1 if failed else 0)
