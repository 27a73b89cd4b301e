"""Wayland compositors as desktop stand-ins: weston, its screenshots, and waiting for a compositor's socket."""

import os
import socket
import subprocess
import tempfile
import time

from tests.support.processes import die_with_parent, stop
from tests.support.runner import Failure


# Weston as a desktop stand-in: no animations that would make screenshots differ, no on-screen
# keyboard that would cover the window and take its clicks, a plain background.
WESTON_CONFIG = """\
[core]
idle-time=0

[shell]
background-color=0xff30475e
animation=none
close-animation=none
startup-animation=none
focus-animation=none
panel-position={panel_position}

[input-method]
path=
"""

WESTON_SOCKET = "wayland-zins"


def wayland_clients_env(server, name, runtime_dir, socket_name, log_path, seconds):
    """The environment a Wayland client of `server` needs, once the server accepts connections on its socket
    in `runtime_dir`; failing that within `seconds`, stops the server and fails, quoting its log."""
    socket_path = os.path.join(runtime_dir, socket_name)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and server.poll() is None:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            try:
                probe.connect(socket_path)
                return {"XDG_RUNTIME_DIR": runtime_dir, "WAYLAND_DISPLAY": socket_name}
            except OSError:
                time.sleep(0.05)
    stop(server)
    with open(log_path, "rb") as log:
        said = log.read().decode(errors="replace").strip()
    raise Failure(f"{name} took no clients within {seconds} s (exit code {server.returncode}); "
                  f"its log: {said[-2000:]}")


def start_weston(env, work_dir, backend="headless", size=(800, 600), scale=1, panel=True, screenshots=False,
                 stderr=None):
    """Starts weston with its own XDG_RUNTIME_DIR; returns (process, the environment its clients need).

    `backend` is "headless" (no input devices at all) or "x11" (a window on env's DISPLAY, which takes
    that server's pointer and keyboard). `panel` keeps desktop-shell's top panel; `screenshots` lets
    weston-screenshooter work; `stderr` is where weston's standard error goes (its log goes to a file
    in `work_dir`). Raises Failure when weston does not take clients within 10 s.
    """
    runtime_dir = tempfile.mkdtemp(prefix="weston-runtime-", dir=work_dir)  # mode 0700, as Wayland wants
    config_path = os.path.join(runtime_dir, "weston.ini")
    with open(config_path, "w") as config:
        config.write(WESTON_CONFIG.format(panel_position="top" if panel else "none"))
    log_path = os.path.join(work_dir, "weston.log")
    # --use-pixman: the GL renderer draws nothing here; --idle-time=0: weston never stops repainting.
    args = ["weston", f"--backend={backend}-backend.so", "--use-pixman", "--idle-time=0",
            f"--socket={WESTON_SOCKET}", f"--config={config_path}", f"--log={log_path}",
            f"--width={size[0]}", f"--height={size[1]}", f"--scale={scale}"]
    if screenshots:
        args.append("--debug")
    weston = subprocess.Popen(args, env={**env, "XDG_RUNTIME_DIR": runtime_dir}, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=stderr or subprocess.DEVNULL,
                              preexec_fn=die_with_parent)
    return weston, wayland_clients_env(weston, "weston", runtime_dir, WESTON_SOCKET, log_path, 10)


def weston_screenshot(clients_env, env, folder, timeout=10):
    """Has weston (started with screenshots=True) write its whole output as a PNG; returns the PNG's path."""
    os.makedirs(folder, exist_ok=True)
    before = set(os.listdir(folder))
    try:
        subprocess.run(["weston-screenshooter"], env={**env, **clients_env}, cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout, check=True,
                       preexec_fn=die_with_parent)
    except subprocess.TimeoutExpired:
        raise Failure(f"weston-screenshooter did not finish within {timeout} s") from None
    except subprocess.CalledProcessError as error:
        raise Failure(f"weston-screenshooter exited with {error.returncode}") from None
    written = sorted(set(os.listdir(folder)) - before)
    if not written:
        raise Failure("weston-screenshooter wrote no file")
    return os.path.join(folder, written[-1])
