#!/usr/bin/env bash
# Makes docs/window.png: the real window under Xvfb after calculating 10000 at 5 % for 90 days.
# Usage: scripts/screenshot.sh [PATH-TO-ZINSBERECHNUNG]   (default build/test/window/zinsberechnung)
set -euo pipefail

# A path given is taken from where the script was called; the default from the repository root.
binary=${1:+$(realpath -m -- "$1")}
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/xvfb.sh
binary=${binary:-build/test/window/zinsberechnung}
output=docs/window.png

for tool in Xvfb:xvfb xdotool:xdotool xdpyinfo:x11-utils import:imagemagick; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "screenshot.sh: ${tool%%:*} is missing; install the Debian package ${tool#*:}" >&2
        exit 1
    fi
done
if [ ! -x "$binary" ]; then
    echo "screenshot.sh: $binary is not built" >&2
    exit 1
fi

work_dir=$(mktemp -d)
program_pid=
cleanup() {
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    stop_private_xvfb
    rm -rf "$work_dir"
}
trap cleanup EXIT

start_private_xvfb "$work_dir"
echo "Xvfb runs on $DISPLAY"

LANG=de_DE.UTF-8 "$binary" </dev/null >/dev/null 2>"$work_dir/program.log" &
program_pid=$!
window=
for _ in $(seq 300); do
    window=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Zinsberechnung$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$program_pid" 2>/dev/null || { echo "screenshot.sh: the program ended: $(cat "$work_dir/program.log")" >&2; exit 1; }
    sleep 0.05
done
if [ -z "$window" ]; then
    echo "screenshot.sh: no window appeared" >&2
    exit 1
fi
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window at $X,$Y, ${WIDTH}x$HEIGHT"

# Clicks the middle of a control given by its client geometry: left top width height.
click() {
    xdotool mousemove $((X + $1 + $3 / 2)) $((Y + $2 + $4 / 2)) sleep 0.03 click 1
}
type_into() {
    click "${@:1:4}"
    xdotool key ctrl+a type -- "$5"
}
type_into 200 56 169 25 10000
type_into 200 88 169 25 5
type_into 200 120 169 25 90
click 200 168 169 25
# Away from the window, so that no control is drawn hovered.
xdotool mousemove 1010 750
sleep 0.5

mkdir -p docs
import -display "$DISPLAY" -window root -depth 8 -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$output"
echo "wrote $output"
if [ -s "$work_dir/program.log" ]; then
    echo "the program printed on stderr:" >&2
    cat "$work_dir/program.log" >&2
fi
