#!/usr/bin/python3
"""Prints how long zinsberechnung takes from process start to its window being shown, and how much
memory it holds once shown and idle, next to the same figures of bare_window (the same controls with
nothing behind them): first on X11 under Xvfb, then on Wayland under a headless weston.
Figures only: nothing here passes or fails.

Usage: bench/startup.py [RUNS (15)] [PATH-TO-ZINSBERECHNUNG (build/test/window/zinsberechnung)]
BARE_WINDOW=PATH names the program to compare against (default build/test/bench/bare_window).
The last lines are for scripts, each "NAME OURS BARE RATIO": startup_ms_median and rss_mib_median
on X11, wayland_startup_ms_median and wayland_rss_mib_median on Wayland.
"""

import os
import queue
import re
import select
import statistics
import subprocess
import sys
import tempfile
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
sys.path.insert(0, REPO)  # run as a script, not as a module of the repository
from tests.support.folders import remove_tree
from tests.support.processes import clean_env, stop
from tests.support.runner import Failure, require_tools
from tests.support.wayland import start_weston
from tests.support.x11 import close_by_frame, start_xvfb

IDLE_S = 0.5  # how long the shown window is left alone before its memory is read
SHOW_LIMIT_S = 20
LANG = "de_DE.UTF-8"

TOOLS = {"Xvfb": "xvfb", "xdpyinfo": "x11-utils", "weston": "weston"}  # command -> Debian package


def memory_mib(pid):
    figures = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                figures[key] = int(value.split()[0]) / 1024
    return figures


def measure(program, env, wait_until_shown, close):
    """One run: (milliseconds from start to shown, memory once idle). `wait_until_shown(process,
    deadline)` returns the moment the window shows and what `close(process, shown)` needs to end it."""
    started = time.monotonic()
    process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        shown_at, shown = wait_until_shown(process, started + SHOW_LIMIT_S)
        time.sleep(IDLE_S)
        memory = memory_mib(process.pid)
        close(process, shown)
        process.wait(timeout=10)
        return (shown_at - started) * 1000, memory
    finally:
        stop(process)


class X11:
    """Tells when a program's top-level window is mapped: the root reports every MapNotify to us."""

    name = "Xvfb"

    def __init__(self, env):
        from Xlib import X, display
        self.X = X
        self.connection = display.Display(env["DISPLAY"])
        self.root = self.connection.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.connection.sync()
        self.net_wm_pid = self.connection.intern_atom("_NET_WM_PID")
        self.env = env

    def next_event(self, deadline):
        while self.connection.pending_events() == 0:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.connection.fileno()], [], [], left)
            self.connection.pending_events()  # reads what arrived
        return self.connection.next_event()

    def owned_by(self, window, pid):
        prop = window.get_full_property(self.net_wm_pid, self.X.AnyPropertyType)
        return prop is not None and len(prop.value) > 0 and prop.value[0] == pid

    def wait_until_shown(self, process, deadline):
        while True:
            event = self.next_event(deadline)
            if event is None:
                raise Failure(f"no window was mapped within {SHOW_LIMIT_S} s")
            if event.type == self.X.MapNotify and self.owned_by(event.window, process.pid):
                return time.monotonic(), event.window

    def close(self, _process, window):
        close_by_frame(self.env, window.id)

    def run(self, program):
        try:
            return measure(program, self.env, self.wait_until_shown, self.close)
        finally:
            # Drops what the closed window left queued, so the next run starts clean.
            while self.connection.pending_events():
                self.connection.next_event()


class Wayland:
    """Tells when a program's toplevel shows: weston logs each request it receives (WAYLAND_DEBUG),
    and the first commit of a buffer to the toplevel's surface is the window's first frame."""

    name = "weston"
    GET_XDG_SURFACE = re.compile(r"\bget_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)")
    GET_TOPLEVEL = re.compile(r"\bxdg_surface@(\d+)\.get_toplevel\(")
    ATTACH = re.compile(r"\bwl_surface@(\d+)\.attach\(wl_buffer@")
    COMMIT = re.compile(r"\bwl_surface@(\d+)\.commit\(\)")

    def __init__(self, base_env, work_dir):
        # The protocol log is weston's standard error, read as it comes so that weston never waits on it.
        self.process, clients_env = start_weston({**base_env, "WAYLAND_DEBUG": "server"}, work_dir,
                                                 panel=False, stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        threading.Thread(target=self.read_log, daemon=True).start()
        self.env = {**base_env, **clients_env}

    def read_log(self):
        for line in self.process.stderr:
            self.lines.put((time.monotonic(), line.decode(errors="replace")))

    def wait_until_shown(self, process, deadline):
        surfaces, toplevels, attached = {}, set(), set()
        while True:
            try:
                at, line = self.lines.get(timeout=0.1)
            except queue.Empty:
                if process.poll() is not None:
                    raise Failure(f"exited with {process.returncode} before showing a frame") from None
                if time.monotonic() > deadline:
                    raise Failure(f"no toplevel showed a frame within {SHOW_LIMIT_S} s") from None
                continue
            if "-> " in line:  # an event weston sends, not a request it receives
                continue
            if found := self.GET_XDG_SURFACE.search(line):
                surfaces[found[1]] = found[2]
            elif (found := self.GET_TOPLEVEL.search(line)) and found[1] in surfaces:
                toplevels.add(surfaces[found[1]])
            elif (found := self.ATTACH.search(line)) and found[1] in toplevels:
                attached.add(found[1])
            elif (found := self.COMMIT.search(line)) and found[1] in attached:
                return at, None

    @staticmethod
    def close(process, _shown):
        process.terminate()

    def run(self, program):
        while not self.lines.empty():  # what weston logged before this run belongs to no program of ours
            self.lines.get_nowait()
        return measure(program, self.env, self.wait_until_shown, self.close)

    def stop(self):
        stop(self.process)


def spread(values, unit):
    return (f"min {min(values):.1f} {unit}, median {statistics.median(values):.1f} {unit}, "
            f"max {max(values):.1f} {unit}")


def measure_in_turns(session, programs, runs):
    """Runs each program `runs` times, taken in turns, so that anything else slowing the machine
    meanwhile falls on all alike; prints and returns the figures by program. Each turn takes them in
    the other order: the first start of a turn is a few percent slower, whichever program it is."""
    figures = {program: {"times": [], "VmRSS": [], "VmHWM": []} for program in programs}
    for turn in range(runs):
        for program in programs if turn % 2 == 0 else reversed(programs):
            try:
                elapsed, memory = session.run(program)
            except Failure as failure:
                raise Failure(f"{program} under {session.name}: {failure}") from None
            figures[program]["times"].append(elapsed)
            figures[program]["VmRSS"].append(memory["VmRSS"])
            figures[program]["VmHWM"].append(memory["VmHWM"])
    print_figures(programs, figures)
    return figures


def print_figures(programs, figures):
    """Each program's start-up times and memory, as measure_in_turns gathered them."""
    for program in programs:
        measured = figures[program]
        print(program)
        print(f"  start to window shown: {spread(measured['times'], 'ms')}")
        print(f"    runs: {', '.join(f'{t:.1f}' for t in measured['times'])}")
        print(f"  VmRSS when shown and idle: {spread(measured['VmRSS'], 'MiB')}")
        print(f"  VmHWM when shown and idle: {spread(measured['VmHWM'], 'MiB')}")


def summary_lines(prefix, figures, ours, bare):
    lines = []
    for name, key in (("startup_ms_median", "times"), ("rss_mib_median", "VmRSS")):
        ours_median = statistics.median(figures[ours][key])
        bare_median = statistics.median(figures[bare][key])
        lines.append(f"{prefix}{name} {ours_median:.1f} {bare_median:.1f} {ours_median / bare_median:.3f}")
    return lines


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    ours = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.join(REPO, "build/test/window/zinsberechnung")
    bare = os.path.abspath(os.environ.get("BARE_WINDOW", os.path.join(REPO, "build/test/bench/bare_window")))
    try:
        require_tools(TOOLS, xlib=True)
    except Failure as failure:
        print(f"startup.py: {failure}", file=sys.stderr)
        return 1
    missing = [f"{program} (not built)" for program in (ours, bare) if not os.access(program, os.X_OK)]
    if missing:
        print(f"startup.py: missing: {', '.join(missing)}", file=sys.stderr)
        return 1

    work_dir = tempfile.mkdtemp(prefix="zins-startup-")
    runtime_dir = os.path.join(work_dir, "runtime")
    os.mkdir(runtime_dir, 0o700)
    base_env = clean_env(keep=("QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "DBUS_SESSION_BUS_ADDRESS",
                               "XDG_CONFIG_HOME"), also_drop=("LC_ALL",), drop_prefixes=(),
                         LANG=LANG, XDG_RUNTIME_DIR=runtime_dir)
    xvfb = weston = None
    try:
        xvfb, display = start_xvfb(base_env, work_dir)
        print(f"Xvfb on {display}, {runs} runs per program taken in turns, LANG={LANG}")
        on_x11 = measure_in_turns(X11({**base_env, "DISPLAY": display}), (ours, bare), runs)
        stop(xvfb)

        weston = Wayland(base_env, work_dir)
        print(f"weston (headless) with only WAYLAND_DISPLAY set, {runs} runs per program taken in turns, "
              f"shown at the first frame committed")
        on_wayland = measure_in_turns(weston, (ours, bare), runs)

        for line in summary_lines("", on_x11, ours, bare) + summary_lines("wayland_", on_wayland, ours, bare):
            print(line)
        return 0
    except Failure as failure:
        print(f"startup.py: {failure}", file=sys.stderr)
        return 1
    finally:
        if weston is not None:
            weston.stop()
        stop(xvfb)
        remove_tree(work_dir)


if __name__ == "__main__":
    sys.exit(main())
