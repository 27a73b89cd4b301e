#!/usr/bin/python3
"""Runs one Windows program under wine to its end and exits with its exit code: the emulator
(CMAKE_CROSSCOMPILING_EMULATOR) through which CTest runs a Windows build's test programs.

Usage: wine_run.py PROGRAM.exe [ARGUMENTS...]

Inside run_tests.py, which sets ZINS_WINEPREFIX, it runs in that run's prefix; otherwise it boots a
private prefix of its own for this one program and removes it afterwards. ZINS_WINE_TIMEOUT (seconds,
default 300) bounds the program's run: one that waits on a message box fails instead of hanging.
"""

import os
import signal
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
if not __package__:
    # CMake runs the emulator as a script, from the build folder.
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
from tests.support.runner import Failure  # noqa: E402
from tests.windows.wine import WinePrefix, visible_window_names  # noqa: E402

SHARED_PREFIX = "ZINS_WINEPREFIX"


def run_in(env, args, timeout):
    """Runs `args` under wine with the output passed through; returns the exit code."""
    process = subprocess.Popen(["wine", *args], env=env, stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        windows = visible_window_names(env)
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(timeout=10)
        print(f"wine_run.py: {' '.join(args)} did not end within {timeout} s; visible windows: {windows or 'none'}",
              file=sys.stderr)
        return 1


def main():
    args = sys.argv[1:]
    if not args:
        print(f"usage: {sys.argv[0]} PROGRAM.exe [ARGUMENTS...]", file=sys.stderr)
        return 2
    timeout = float(os.environ.get("ZINS_WINE_TIMEOUT", "300"))
    shared = os.environ.get(SHARED_PREFIX)
    if shared and shared == os.environ.get("WINEPREFIX"):
        return run_in(os.environ, args, timeout)
    with tempfile.TemporaryDirectory(prefix="zins-wine-") as work_dir:
        try:
            prefix = WinePrefix(work_dir)
        except Failure as failure:
            print(f"wine_run.py: {failure}", file=sys.stderr)
            return 1
        try:
            return run_in(prefix.env, args, timeout)
        finally:
            prefix.close()


if __name__ == "__main__":
    sys.exit(main())
