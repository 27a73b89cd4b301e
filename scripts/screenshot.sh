#!/usr/bin/env bash
# Makes docs/window.png and docs/window-dark.png: the real window under Xvfb after calculating
# 10000 at 5 % for 90 days, in the default colours and under qt6ct's dark scheme "darker".
# Usage: scripts/screenshot.sh [PATH-TO-ZINSBERECHNUNG]   (default build/test/window/zinsberechnung)
set -euo pipefail

# A path given is taken from where the script was called; the default from the repository root.
binary=${1:+$(realpath -m -- "$1")}
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/xvfb.sh
binary=${binary:-build/test/window/zinsberechnung}
dark_scheme=/usr/share/qt6ct/colors/darker.conf

for tool in Xvfb:xvfb xdotool:xdotool import:imagemagick qt6ct:qt6ct; do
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
stop_program() {
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
        program_pid=
    fi
}
cleanup() {
    stop_program
    stop_private_xvfb
    rm -rf "$work_dir"
}
trap cleanup EXIT

start_private_xvfb "$work_dir"
echo "Xvfb runs on $DISPLAY"

# A private qt6ct configuration that selects the dark scheme.
mkdir -p "$work_dir/config/qt6ct"
printf '[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\n' "$dark_scheme" >"$work_dir/config/qt6ct/qt6ct.conf"

# shoot OUTPUT [VARIABLE=VALUE...]: starts the program with the given environment, calculates and
# writes the window's picture. The controls are reached by the keyboard, in the window's own focus
# order, as a keyboard user does: the focus starts on Ende, and Tab selects a box's whole text.
shoot() {
    local output=$1 window=
    shift
    env "$@" LANG=de_DE.UTF-8 "$binary" </dev/null >/dev/null 2>"$work_dir/program.log" &
    program_pid=$!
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

    # Without a window manager nothing gives a new window the keyboard.
    xdotool windowfocus "$window"
    for _ in $(seq 100); do
        [ "$(xdotool getwindowfocus)" = "$window" ] && break
        sleep 0.02
    done
    # Kapital, Zinssatz, Tage, then Berechnen, pressed with Space.
    xdotool key Tab type 10000
    xdotool key Tab type 5
    xdotool key Tab type 90
    xdotool key Tab space
    # Away from the window, so that no control is drawn hovered.
    xdotool mousemove 1010 750
    sleep 0.5

    mkdir -p "$(dirname "$output")"
    import -display "$DISPLAY" -window root -depth 8 -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$output"
    echo "wrote $output"
    if [ -s "$work_dir/program.log" ]; then
        echo "the program printed on stderr:" >&2
        cat "$work_dir/program.log" >&2
    fi
    stop_program
}

shoot docs/window.png
shoot docs/window-dark.png XDG_CONFIG_HOME="$work_dir/config" QT_QPA_PLATFORMTHEME=qt6ct
