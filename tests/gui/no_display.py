"""Without a display Tabrel says so and ends with exit code 1 (no crash, no silent exit)."""

import os
import subprocess
import sys
from pathlib import Path

MESSAGE = "Tabrel needs a display; use tabrel-cli on machines without one."

args = dict(a.split("=", 1) for a in sys.argv[1:] if "=" in a)
app = args.get("app", "")
if not os.access(app, os.X_OK):
    print(f"skipped: no Tabrel executable at '{app}'")
    sys.exit(77)

# A display number that no X server has (the framework opens ":0.0" when DISPLAY is unset, so
# "unset" is tried only where no server :0 exists).
free = next(n for n in range(917, 1017)
            if not Path(f"/tmp/.X11-unix/X{n}").exists() and not Path(f"/tmp/.X{n}-lock").exists())
cases = [("DISPLAY names no server", {"DISPLAY": f":{free}"})]
if not Path("/tmp/.X11-unix/X0").exists():
    cases.append(("DISPLAY unset", {}))

failed = False
for name, extra in cases:
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(extra)
    r = subprocess.run([app], env=env, capture_output=True, text=True, timeout=30)
    print(f"{name}: exit code {r.returncode}, stderr {r.stderr.strip()!r}")
    if r.returncode != 1 or r.stderr.strip() != MESSAGE:
        print(f"FAILED: {name}: expected exit code 1 and {MESSAGE!r}")
        failed = True
sys.exit(1 if failed else 0)
