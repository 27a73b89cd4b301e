#!/usr/bin/env bash
# Builds in Release and prints the speed and memory figures as one short table, each measured
# side by side with its reference in the same run. Figures only: nothing here passes or fails.
# Usage: bench/report.sh   (from anywhere; builds into build/bench)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/common.sh"

ensure_packages "${program_packages[@]}" libbenchmark-dev python3 python3-xlib xvfb x11-utils
build_dir="$repo_root/build/bench"
build_project "$build_dir" -DZINS_WITH_TESTS=OFF -DZINS_WITH_BENCHMARKS=ON >/dev/null

work_dir=$(mktemp -d)
trap 'rm -rf "$work_dir"' EXIT

echo "Measuring the number work ..." >&2
"$build_dir/bench/click_bench" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$work_dir/click.json" 2>/dev/null
"$build_dir/bench/number_bench" --benchmark_filter='BM_ReadPasted' --benchmark_repetitions=9 \
    --benchmark_report_aggregates_only=true --benchmark_format=json \
    >"$work_dir/pasted.json" 2>/dev/null
echo "Measuring start-up and memory under Xvfb ..." >&2
BARE_WINDOW="$build_dir/bench/bare_window" \
    "$repo_root/bench/startup.sh" 15 "$build_dir/window/zinsberechnung" >"$work_dir/startup.txt"
echo "Running the soak ..." >&2
XDG_RUNTIME_DIR="$work_dir" "$build_dir/bench/soak" >"$work_dir/soak.txt"

/usr/bin/python3 - "$work_dir" <<'PYTHON'
import json
import sys
from pathlib import Path

work = Path(sys.argv[1])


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
    raise SystemExit(f"report.sh: no '{key}' line in {path.name}:\n{path.read_text()}")


# The two input sets of click_bench, by their argument.
CLICK_INPUTS = {"/0": "10.000, 5, 90", "/1": "1.234.567,89, 4,25, 180"}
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

start = summary(work / "startup.txt", "startup_ms_median")
rows.append(("start to visible window (median of 15)", f"{start[0]:.1f} ms", f"bare window {start[1]:.1f} ms",
             f"{start[2]:.2f}×", "≤ 1.10×", start[2] <= 1.10))
rss = summary(work / "startup.txt", "rss_mib_median")
rows.append(("resident memory, shown and idle", f"{rss[0]:.1f} MiB", f"bare window {rss[1]:.1f} MiB",
             f"{rss[2]:.2f}×", "≤ 1.10×", rss[2] <= 1.10))
soak = summary(work / "soak.txt", "soak_rss_kib")
rows.append(("100,000 calculate/reset cycles", f"+{soak[2]:.0f} KiB", f"{soak[0]:.0f} → {soak[1]:.0f} KiB",
             "", "growth < 1 MiB", soak[2] < 1024))

headers = ("figure", "ours", "side by side", "ratio", "goal", "met")
table = [headers] + [(*row[:5], "" if row[5] is None else ("yes" if row[5] else "NO")) for row in rows]
widths = [max(len(row[i]) for row in table) for i in range(len(headers))]
for index, row in enumerate(table):
    print("| " + " | ".join(cell.ljust(width) for cell, width in zip(row, widths)) + " |")
    if index == 0:
        print("|" + "|".join("-" * (width + 2) for width in widths) + "|")
PYTHON
