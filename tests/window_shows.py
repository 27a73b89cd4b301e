#!/usr/bin/python3
"""Runs a command that starts the calculator, in a private Xvfb server, and checks that the
window comes up and that closing it by its frame ends the command with exit code 0. The command
gets DISPLAY in its environment; it may first install and build for a long time.

Used by scripts/fresh_debian.sh, on programs inside fresh Debian systems.

Usage, from the repository's folder: python3 -m tests.window_shows SECONDS COMMAND...
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.folders import scratch_folder
from tests.support.names import TITLE
from tests.support.processes import die_with_parent, stop
from tests.support.runner import Failure, limit_run, require_tools
from tests.support.x11 import close_by_frame, start_xvfb, wait_for_window


def main():
    if len(sys.argv) < 3 or not sys.argv[1].isdigit():
        print(f"usage: {sys.argv[0]} SECONDS COMMAND...", file=sys.stderr)
        return 2
    seconds, command = int(sys.argv[1]), sys.argv[2:]
    # Stopped by a signal, as fresh_debian.sh stops a release when another fails, it still ends the command
    # and Xvfb and removes its folder.
    limit_run(seconds + 60)
    xvfb = program = None
    with scratch_folder("zins-window-") as work_dir:
        try:
            require_tools({"Xvfb": "xvfb", "xdotool": "xdotool"}, xlib=True)
            xvfb, display = start_xvfb(dict(os.environ), work_dir)
            env = {**os.environ, "DISPLAY": display}
            # The command's own output goes straight through: it is the log of installing and building.
            program = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, preexec_fn=die_with_parent)
            # The command may run the program in a process namespace, where it has another number.
            window = wait_for_window(program, env, TITLE, seconds=seconds, own_pid=False)
            print(f"window_shows: the window {TITLE!r} is on the screen; closing it by its frame", flush=True)
            close_by_frame(env, window)
            code = program.wait(timeout=15)
            if code != 0:
                raise Failure(f"closed by its frame, the program ended with exit code {code}")
            print("window_shows: the program ended with exit code 0")
            return 0
        except (Failure, subprocess.TimeoutExpired) as failure:
            print(f"window_shows FAILED: {failure}", file=sys.stderr)
            return 1
        finally:
            stop(program)
            stop(xvfb)


if __name__ == "__main__":
    sys.exit(main())
