"""Without a display Tabrel says so and ends with exit code 1 (no crash, no silent exit)."""

import os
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


# A display number that no X server has (the framework opens ":0.0" when DISPLAY is unset, so
# "unset" is tried only where no server :0 exists).
free = next(n for n in range(917, 1017) if not server_exists(n))
cases = [("DISPLAY names no server", {"DISPLAY": f":{free}"}, free)]
if not server_exists(0):
    cases.append(("DISPLAY unset", {}, 0))

failed = False
for name, extra, number in cases:
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(extra)
    p = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    # Watched while it runs: another program's X server (on a shared machine, one that picks the
    # lowest free number) may take the display meanwhile, and the run says nothing about Tabrel.
    taken, deadline = False, time.monotonic() + 30
    while p.poll() is None and time.monotonic() < deadline:
        taken = taken or server_exists(number)
        time.sleep(0.005)
    if p.poll() is None:
        p.kill()
        p.wait()
    stderr = p.stderr.read()
    print(f"{name}: exit code {p.returncode}, stderr {stderr.strip()!r}")
    if p.returncode != 1 or stderr.strip() != MESSAGE:
        if taken or server_exists(number):
            print(f"not judged: {name}: an X server appeared on display :{number} during the run")
            continue
        print(f"FAILED: {name}: expected exit code 1 and {MESSAGE!r}")
        failed = True
sys.exit(1 if failed else 0)
