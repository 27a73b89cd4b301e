# A private Xvfb server for the scripts that look at the real window. Sourced, not run.
# start_private_xvfb WORK_DIR: starts it, exports DISPLAY and a private XDG_RUNTIME_DIR, sets xvfb_pid.
# stop_private_xvfb: stops it again; safe to call when none was started.

xvfb_pid=

start_private_xvfb() {
    local work_dir=$1 number
    mkdir -m 700 "$work_dir/runtime"
    export XDG_RUNTIME_DIR=$work_dir/runtime
    unset LC_ALL LANGUAGE WAYLAND_DISPLAY QT_QPA_PLATFORM DISPLAY

    # The first display number from 90 on whose lock file ends up naming our own server.
    for number in $(seq 90 189); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
        Xvfb ":$number" -noreset -screen 0 1024x768x24 -nolisten tcp >"$work_dir/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 200); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            if xdpyinfo -display ":$number" >/dev/null 2>&1; then
                [ "$(tr -d ' ' <"/tmp/.X$number-lock" 2>/dev/null)" = "$xvfb_pid" ] && export DISPLAY=":$number"
                break
            fi
            sleep 0.05
        done
        [ "${DISPLAY:-}" = ":$number" ] && return 0
        stop_private_xvfb
    done
    echo "Xvfb did not start: $(cat "$work_dir/xvfb.log" 2>/dev/null)" >&2
    return 1
}

stop_private_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
}
