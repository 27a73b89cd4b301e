#!/usr/bin/env bash
# Prints how long zinsberechnung takes from process start to its window being mapped, under Xvfb,
# and how much memory it holds once shown and idle, next to the same figures of bare_window (the
# same controls with nothing behind them). Figures only: nothing here passes or fails.
# Usage: bench/startup.sh [RUNS (15)] [PATH-TO-ZINSBERECHNUNG (build/test/window/zinsberechnung)]
# BARE_WINDOW=PATH names the program to compare against (default build/test/bench/bare_window).
# The last two lines are for scripts: "startup_ms_median OURS BARE RATIO" and "rss_mib_median OURS BARE RATIO".
set -euo pipefail

# Paths given are taken from where the script was called; the defaults from the repository root.
program=${2:+$(realpath -m -- "$2")}
bare=${BARE_WINDOW:+$(realpath -m -- "$BARE_WINDOW")}
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/xvfb.sh
runs=${1:-15}
program=${program:-build/test/window/zinsberechnung}
bare=${bare:-build/test/bench/bare_window}

for tool in Xvfb:xvfb xdpyinfo:x11-utils; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "startup.sh: ${tool%%:*} is missing; install the Debian package ${tool#*:}" >&2
        exit 1
    fi
done
if ! /usr/bin/python3 -c 'import Xlib' 2>/dev/null; then
    echo "startup.sh: the Python module Xlib is missing; install the Debian package python3-xlib" >&2
    exit 1
fi
for executable in "$program" "$bare"; do
    if [ ! -x "$executable" ]; then
        echo "startup.sh: $executable is not built" >&2
        exit 1
    fi
done

work_dir=$(mktemp -d)
cleanup() {
    stop_private_xvfb
    rm -rf "$work_dir"
}
trap cleanup EXIT

start_private_xvfb "$work_dir"

echo "Xvfb on $DISPLAY, $runs runs per program taken in turns, LANG=de_DE.UTF-8"
LANG=de_DE.UTF-8 /usr/bin/python3 - "$runs" "$program" "$bare" <<'PYTHON'
import select
import statistics
import subprocess
import sys
import time

from Xlib import X, display, protocol

IDLE_S = 0.5  # how long the shown window is left alone before its memory is read
runs = int(sys.argv[1])
ours, bare = sys.argv[2], sys.argv[3]
connection = display.Display()
root = connection.screen().root
# Every top-level window that gets mapped is reported to us as a MapNotify on the root.
root.change_attributes(event_mask=X.SubstructureNotifyMask)
connection.sync()
NET_WM_PID = connection.intern_atom("_NET_WM_PID")
WM_PROTOCOLS = connection.intern_atom("WM_PROTOCOLS")
WM_DELETE_WINDOW = connection.intern_atom("WM_DELETE_WINDOW")


def next_event(deadline):
    while connection.pending_events() == 0:
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        select.select([connection.fileno()], [], [], left)
        connection.pending_events()  # reads what arrived
    return connection.next_event()


def owned_by(window, pid):
    prop = window.get_full_property(NET_WM_PID, X.AnyPropertyType)
    return prop is not None and len(prop.value) > 0 and prop.value[0] == pid


def memory_mib(pid):
    figures = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                figures[key] = int(value.split()[0]) / 1024
    return figures


def one_run(program):
    started = time.monotonic()
    process = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        deadline = started + 20
        while True:
            event = next_event(deadline)
            if event is None:
                raise SystemExit(f"startup.sh: {program} showed no window within 20 s")
            if event.type == X.MapNotify and owned_by(event.window, process.pid):
                shown = time.monotonic()
                window = event.window
                break
        time.sleep(IDLE_S)
        memory = memory_mib(process.pid)
        message = protocol.event.ClientMessage(window=window, client_type=WM_PROTOCOLS,
                                               data=(32, [WM_DELETE_WINDOW, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        connection.flush()
        process.wait(timeout=10)
        return (shown - started) * 1000, memory
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        # Drops what the closed window left queued, so the next run starts clean.
        while connection.pending_events():
            connection.next_event()


# Taken in turns, so that anything else slowing the machine meanwhile falls on both alike.
figures = {program: {"times": [], "VmRSS": [], "VmHWM": []} for program in (ours, bare)}
for _ in range(runs):
    for program in (ours, bare):
        elapsed, memory = one_run(program)
        figures[program]["times"].append(elapsed)
        figures[program]["VmRSS"].append(memory["VmRSS"])
        figures[program]["VmHWM"].append(memory["VmHWM"])


def spread(values, unit):
    return (f"min {min(values):.1f} {unit}, median {statistics.median(values):.1f} {unit}, "
            f"max {max(values):.1f} {unit}")


for program in (ours, bare):
    measured = figures[program]
    print(program)
    print(f"  start to window mapped: {spread(measured['times'], 'ms')}")
    print(f"    runs: {', '.join(f'{t:.1f}' for t in measured['times'])}")
    print(f"  VmRSS when shown and idle: {spread(measured['VmRSS'], 'MiB')}")
    print(f"  VmHWM when shown and idle: {spread(measured['VmHWM'], 'MiB')}")

for line, key in (("startup_ms_median", "times"), ("rss_mib_median", "VmRSS")):
    ours_median = statistics.median(figures[ours][key])
    bare_median = statistics.median(figures[bare][key])
    print(f"{line} {ours_median:.1f} {bare_median:.1f} {ours_median / bare_median:.3f}")
PYTHON
