#!/usr/bin/python3
"""Builds in Release and prints the speed and memory figures as one short table, each measured side
by side with its reference in the same run. Figures only: nothing here passes or fails.

Usage: bench/report.py   (from anywhere; builds the preset bench, into its folder)
"""

import json
import os
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
sys.path.insert(0, str(REPO))  # run as a script, not as a module of the repository
from tests.support.folders import scratch_folder

STARTUP_RUNS = 15
# The two input sets of click_bench, by their argument.
CLICK_INPUTS = {"/0": "10.000, 5, 90", "/1": "1.234.567,89, 4,25, 180"}


def with_common_sh(command, *args, capture=False):
    """Runs a function of scripts/lib/common.sh, which the README's other commands share; returns what it wrote
    to stdout if asked to capture it."""
    script = f'source "$1"; shift; {command}'
    return subprocess.run(["bash", "-c", script, "bash", str(REPO / "scripts" / "lib" / "common.sh"), *args],
                          check=True, stdout=subprocess.PIPE if capture else None, text=True).stdout


def run_to_file(path, args, env=None, stderr=subprocess.DEVNULL):
    with open(path, "wb") as out:
        subprocess.run([str(arg) for arg in args], stdout=out, stderr=stderr, env=env, check=True)


def medians(path):
    """Median real time in ns of each benchmark, by its name without the aggregate suffix."""
    figures = {}
    for run in json.loads(path.read_text())["benchmarks"]:
        if run.get("aggregate_name") == "median":
            unit = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
            figures[run["run_name"]] = run["real_time"] * unit
    return figures


def summary(path, key):
    """The figures of the line `key a b c` that a measuring program prints last."""
    for line in path.read_text().splitlines():
        fields = line.split()
        if fields and fields[0] == key:
            return [float(value) for value in fields[1:]]
    raise SystemExit(f"report.py: no '{key}' line in {path.name}:\n{path.read_text()}")


def measure(work, build_dir):
    print("Measuring the number work ...", file=sys.stderr)
    repetitions = ["--benchmark_repetitions=9", "--benchmark_report_aggregates_only=true", "--benchmark_format=json"]
    run_to_file(work / "click.json", [build_dir / "bench" / "click_bench", *repetitions])
    run_to_file(work / "pasted.json",
                [build_dir / "bench" / "number_bench", "--benchmark_filter=BM_ReadPasted", *repetitions])
    print("Measuring start-up and memory under Xvfb and under weston ...", file=sys.stderr)
    run_to_file(work / "startup.txt",
                [REPO / "bench" / "startup.py", STARTUP_RUNS, build_dir / "window" / "zinsberechnung"],
                env={**os.environ, "BARE_WINDOW": str(build_dir / "bench" / "bare_window")}, stderr=None)
    print("Timing a click after a 1 MiB paste ...", file=sys.stderr)
    run_to_file(work / "paste_click.txt", [build_dir / "bench" / "paste_click_bench"],
                env={**os.environ, "XDG_RUNTIME_DIR": str(work)}, stderr=None)
    print("Running the soak ...", file=sys.stderr)
    run_to_file(work / "soak.txt", [build_dir / "bench" / "soak"], env={**os.environ, "XDG_RUNTIME_DIR": str(work)},
                stderr=None)


def rows_of(work):
    """(figure, ours, side by side, ratio, goal, met) for each line of the table; met None: no goal."""
    rows = []
    click = medians(work / "click.json")
    for name in sorted(click):
        if name.startswith("BM_Click_Ours"):
            suffix = name[len("BM_Click_Ours"):]
            ours, qlocale = click[name], click["BM_Click_QLocale" + suffix]
            floor = click.get("BM_Click_Floor" + suffix)
            label = f"one click's number work ({CLICK_INPUTS.get(suffix, suffix)})"
            rows.append((label, f"{ours:.0f} ns", f"QLocale {qlocale:.0f} ns", f"{qlocale / ours:.1f}× faster",
                         "≥ 5× faster", qlocale / ours >= 5))
            if floor is not None:
                rows.append(("  for scale: from_chars ×3 + snprintf", f"{floor:.0f} ns", "", "", "", None))

    pasted = medians(work / "pasted.json")
    small, large = pasted["BM_ReadPasted/102400"], pasted["BM_ReadPasted/1048576"]
    rows.append(("reading a pasted 1 MB text", f"{large / 1e6:.2f} ms", f"100 KB {small / 1e6:.3f} ms",
                 f"{large / small:.1f}× for 10.24× the text", "≤ 12×, a few ms", large / small <= 12))

    click_ms = summary(work / "paste_click.txt", "paste_click_ms")
    rows.append(("click on Berechnen after a 1 MiB paste, until painted", f"{click_ms[0]:.0f} ms",
                 f"slowest {click_ms[1]:.0f} ms", "", "< 1 s", click_ms[1] < 1000))

    startup = work / "startup.txt"
    for label, key in ((f"start to visible window (median of {STARTUP_RUNS})", "startup_ms_median"),
                       ("  the same on Wayland (weston)", "wayland_startup_ms_median")):
        start = summary(startup, key)
        rows.append((label, f"{start[0]:.1f} ms", f"bare window {start[1]:.1f} ms", f"{start[2]:.2f}×", "≤ 1.05×",
                     start[2] <= 1.05))
    rss = summary(startup, "rss_mib_median")
    rows.append(("resident memory, shown and idle", f"{rss[0]:.1f} MiB", f"bare window {rss[1]:.1f} MiB",
                 f"{rss[2]:.3f}×", "≤ 1.02×", rss[2] <= 1.02))
    soak = summary(work / "soak.txt", "soak_rss_kib")
    rows.append(("100,000 calculate/reset cycles", f"+{soak[2]:.0f} KiB", f"{soak[0]:.0f} → {soak[1]:.0f} KiB",
                 "", "growth < 1 MiB", soak[2] < 1024))
    return rows


def print_table(rows):
    headers = ("figure", "ours", "side by side", "ratio", "goal", "met")
    table = [headers] + [(*row[:5], "" if row[5] is None else ("yes" if row[5] else "NO")) for row in rows]
    widths = [max(len(row[i]) for row in table) for i in range(len(headers))]
    for index, row in enumerate(table):
        print("| " + " | ".join(cell.ljust(width) for cell, width in zip(row, widths)) + " |")
        if index == 0:
            print("|" + "|".join("-" * (width + 2) for width in widths) + "|")


def main():
    # Google Benchmark, Xvfb and weston come with what the tests need.
    with_common_sh('ensure_packages "${program_packages[@]}" "${test_packages[@]}"')
    # The preset's own folder, as CMake reports it; the build's progress goes to stderr.
    build_dir = Path(with_common_sh('build_project folder bench >&2; printf %s "$folder"', capture=True))
    with scratch_folder("zins-report-") as work:
        measure(Path(work), build_dir)
        print_table(rows_of(Path(work)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
