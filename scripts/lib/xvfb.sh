# A private Xvfb server for the scripts that look at the real window. Sourced, not run.
# start_private_xvfb WORK_DIR: starts it, exports DISPLAY and a private XDG_RUNTIME_DIR, sets xvfb_pid.
# stop_private_xvfb: stops it again; safe to call when none was started.

xvfb_pid=

start_private_xvfb() {
    local work_dir=$1 number
    mkdir -m 700 "$work_dir/runtime"
    export XDG_RUNTIME_DIR=$work_dir/runtime
    unset LC_ALL LANGUAGE WAYLAND_DISPLAY QT_QPA_PLATFORM DISPLAY

    # -displayfd: the server takes the first free display number and writes it, with a line break,
    # once it accepts clients; so scripts running side by side never race for a number.
    # -noreset: without it the server rebuilds its keymap whenever its last client leaves.
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp \
        3>"$work_dir/display" >"$work_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        # read succeeds only on a whole line.
        if read -r number <"$work_dir/display"; then
            export DISPLAY=":$number"
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "Xvfb did not start within 10 s: $(cat "$work_dir/xvfb.log" 2>/dev/null)" >&2
    stop_private_xvfb
    return 1
}

stop_private_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
}
