#!/usr/bin/python3
"""Makes docs/window.png and docs/window-dark.png: the real window under Xvfb after calculating
10000 at 5 % for 90 days, in the default colours and under qt6ct's dark scheme "darker".

Usage: scripts/screenshot.py [PATH-TO-ZINSBERECHNUNG]   (default build/test/window/zinsberechnung)
"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO))  # run as a script, not as a module of the repository
from tests.support.dark_scheme import dark_scheme_settings
from tests.support.folders import remove_tree
from tests.support.names import TITLE
from tests.support.processes import clean_env, run, stop
from tests.support.runner import Failure, require_tools
from tests.support.x11 import start_xvfb, type_calculation, wait_for_focus, wait_for_window, window_geometry

TOOLS = {"Xvfb": "xvfb", "xdotool": "xdotool", "import": "imagemagick", "qt6ct": "qt6ct"}


def shoot(binary, env, output, work_dir):
    """Starts the program, calculates and writes the window's picture. The controls are reached by
    the keyboard in the window's own focus order, as a keyboard user does: the focus starts on
    Ende, and Tab selects a box's whole text."""
    with open(os.path.join(work_dir, "program.log"), "wb") as log:
        program = subprocess.Popen([binary], env={**env, "LANG": "de_DE.UTF-8"}, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=log)
    try:
        window = wait_for_window(program, env, TITLE)
        left, top, width, height = window_geometry(env, window)
        # Without a window manager nothing gives a new window the keyboard.
        run("xdotool", "windowfocus", window, env=env)
        wait_for_focus(env, window)
        type_calculation(env, "10000", "5", "90")
        # Away from the window, so that no control is drawn hovered.
        run("xdotool", "mousemove", "1010", "750", env=env)
        time.sleep(0.5)

        output.parent.mkdir(parents=True, exist_ok=True)
        crop = f"{width}x{height}+{left}+{top}"
        run("import", "-display", env["DISPLAY"], "-window", "root", "-depth", "8", "-crop", crop, "+repage",
            str(output), env=env)
        print(f"wrote {output.relative_to(REPO)}")
    finally:
        stop(program)
    said = Path(work_dir, "program.log").read_text(errors="replace").strip()
    if said:
        print(f"the program printed on stderr: {said}", file=sys.stderr)


def main():
    binary = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else str(REPO / "build/test/window/zinsberechnung")
    work_dir = tempfile.mkdtemp(prefix="zins-screenshot-")
    xvfb = None
    try:
        require_tools(TOOLS)
        if not os.access(binary, os.X_OK):
            raise Failure(f"{binary} is not built")
        runtime_dir = os.path.join(work_dir, "runtime")
        os.mkdir(runtime_dir, 0o700)
        env = clean_env(keep=("QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "DBUS_SESSION_BUS_ADDRESS",
                              "XDG_CONFIG_HOME"), XDG_RUNTIME_DIR=runtime_dir)
        xvfb, env["DISPLAY"] = start_xvfb(env, work_dir)
        print(f"Xvfb runs on {env['DISPLAY']}")

        shoot(binary, env, REPO / "docs" / "window.png", work_dir)
        dark = {**env, **dark_scheme_settings(work_dir)}
        shoot(binary, dark, REPO / "docs" / "window-dark.png", work_dir)
        return 0
    except Failure as failure:
        print(f"screenshot.py: {failure}", file=sys.stderr)
        return 1
    finally:
        stop(xvfb)
        remove_tree(work_dir)


if __name__ == "__main__":
    sys.exit(main())
