#!/usr/bin/env bash
# Prints how long zinsberechnung takes from process start to its window being mapped, under Xvfb,
# and how much memory it holds once shown and idle. Figures only: nothing here passes or fails.
# Usage: bench/startup.sh [RUNS (10)] [PATH-TO-ZINSBERECHNUNG (build/test/window/zinsberechnung)]
# BARE_WINDOW=PATH measures a second program the same way (default build/test/bench/bare_window, if built).
set -euo pipefail

# Paths given are taken from where the script was called; the defaults from the repository root.
program=${2:+$(realpath -m -- "$2")}
bare=${BARE_WINDOW:+$(realpath -m -- "$BARE_WINDOW")}
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/xvfb.sh
runs=${1:-10}
programs=("${program:-build/test/window/zinsberechnung}")
bare=${bare:-build/test/bench/bare_window}
if [ -x "$bare" ]; then
    programs+=("$bare")
elif [ -n "${BARE_WINDOW:-}" ]; then
    echo "startup.sh: BARE_WINDOW=$bare is not an executable file" >&2
    exit 1
fi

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
for program in "${programs[@]}"; do
    if [ ! -x "$program" ]; then
        echo "startup.sh: $program is not built" >&2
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

echo "Xvfb on $DISPLAY, $runs runs per program, LANG=de_DE.UTF-8"
LANG=de_DE.UTF-8 /usr/bin/python3 - "$runs" "${programs[@]}" <<'PYTHON'
import os
import select
import statistics
import subprocess
import sys
import time

from Xlib import X, display, protocol

IDLE_S = 0.5  # how long the shown window is left alone before its memory is read
runs = int(sys.argv[1])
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


for program in sys.argv[2:]:
    times, rss, hwm = [], [], []
    for _ in range(runs):
        elapsed, memory = one_run(program)
        times.append(elapsed)
        rss.append(memory["VmRSS"])
        hwm.append(memory["VmHWM"])
    print(f"{program}")
    print(f"  start to window mapped: min {min(times):.1f} ms, median {statistics.median(times):.1f} ms, "
          f"max {max(times):.1f} ms  (runs: {', '.join(f'{t:.1f}' for t in times)})")
    print(f"  memory when shown and idle: VmRSS median {statistics.median(rss):.1f} MiB "
          f"(min {min(rss):.1f}, max {max(rss):.1f}), VmHWM median {statistics.median(hwm):.1f} MiB "
          f"(min {min(hwm):.1f}, max {max(hwm):.1f})")
PYTHON
