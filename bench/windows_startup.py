#!/usr/bin/python3
"""Prints how long zinsberechnung.exe takes under wine from its start to its window being shown, and
how much memory it holds once shown and idle, next to the same figures of bare_window.exe (the same
controls with nothing behind them, cross-built the same way), taken in turns in one private wine
prefix and X server, as bench/startup.py does for Linux. Figures only: nothing here passes or fails.

Usage: bench/windows_startup.py RUNS PATH-TO-ZINSBERECHNUNG.EXE PATH-TO-BARE_WINDOW.EXE
The last lines are for scripts, each "NAME OURS BARE RATIO": startup_ms_median and rss_mib_median.
"""

import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, REPO)
from bench.startup import IDLE_S, SHOW_LIMIT_S, X11, memory_mib, print_figures, summary_lines  # noqa: E402
from tests.support.names import TITLE  # noqa: E402
from tests.support.runner import Failure, require_tools  # noqa: E402
from tests.windows.wine import WinePrefix  # noqa: E402

class WineScreen(X11):
    """Tells when a program's window titled TITLE is mapped. Wine maps and destroys windows of its own
    meanwhile, which may be gone by the time they are looked at."""

    def owned_by(self, window, pid):
        from Xlib.error import XError
        try:
            return super().owned_by(window, pid) and window.get_wm_name() == TITLE
        except XError:
            return False


# The goals, as figures to print beside the ratios.
STARTUP_GOAL, MEMORY_GOAL = 1.05, 1.02


def measure(prefix, screen, program, label):
    """One run under wine: (milliseconds from start to the window mapped, memory once idle)."""
    started = time.monotonic()
    process = prefix.start([program], label)
    try:
        shown_at, window = screen.wait_until_shown(process.process, started + SHOW_LIMIT_S)
        time.sleep(IDLE_S)
        # wine runs the Windows program in the process it started: its memory is the program's with wine's.
        memory = memory_mib(process.pid)
        screen.close(process, window)
        code = process.wait(10)
        if code != 0:
            raise Failure(f"{program} exited with {code} after closing by the frame")
        return (shown_at - started) * 1000, memory
    finally:
        process.kill()
        while screen.connection.pending_events():
            screen.connection.next_event()


def measure_in_turns(prefix, screen, programs, runs):
    """Each program `runs` times, in turns, each turn in the other order; prints and returns the figures."""
    figures = {program: {"times": [], "VmRSS": [], "VmHWM": []} for program in programs}
    for turn in range(runs):
        for program in programs if turn % 2 == 0 else reversed(programs):
            elapsed, memory = measure(prefix, screen, program, f"run-{turn}-{os.path.basename(program)}")
            figures[program]["times"].append(elapsed)
            figures[program]["VmRSS"].append(memory["VmRSS"])
            figures[program]["VmHWM"].append(memory["VmHWM"])
    print_figures(programs, figures)
    return figures


def main():
    if len(sys.argv) != 4:
        print(f"usage: {sys.argv[0]} RUNS PATH-TO-ZINSBERECHNUNG.EXE PATH-TO-BARE_WINDOW.EXE", file=sys.stderr)
        return 2
    runs = int(sys.argv[1])
    ours, bare = (os.path.abspath(path) for path in sys.argv[2:])
    missing = [path for path in (ours, bare) if not os.path.isfile(path)]
    if missing:
        print(f"windows_startup.py: missing: {', '.join(missing)}", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="zins-wine-startup-") as work_dir:
        prefix = None
        try:
            require_tools({"xdotool": "xdotool"}, xlib=True)
            prefix = WinePrefix(work_dir)
            screen = WineScreen(prefix.env)
            # The first start of each loads wine's and the program's files from disk; it is not counted.
            measure_in_turns(prefix, screen, (ours, bare), 1)
            print(f"wine in a private prefix on Xvfb {prefix.env['DISPLAY']}, {runs} runs per program taken in "
                  f"turns, shown when the window is mapped")
            figures = measure_in_turns(prefix, screen, (ours, bare), runs)
            print(f"goals: start-up at most {STARTUP_GOAL:.2f}x the bare window's, memory at most {MEMORY_GOAL:.2f}x")
            for line in summary_lines("", figures, ours, bare):
                print(line)
            return 0
        except Failure as failure:
            print(f"windows_startup.py: {failure}", file=sys.stderr)
            return 1
        finally:
            if prefix is not None:
                prefix.close()


if __name__ == "__main__":
    sys.exit(main())
