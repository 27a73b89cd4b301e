"""A private X server and the program's window on it, driven with xdotool and xclip as a user would."""

import os
import time

from tests.support.processes import run, start_announcing
from tests.support.runner import Failure


def start_xvfb(env, work_dir, size=(1024, 768)):
    """Starts a private Xvfb server on a display number it picks itself; returns (process, display).

    -displayfd lets the server take the first free number and say which, once it accepts clients,
    so tests running side by side never race for one."""
    # -noreset: without it the server rebuilds its keymap whenever its last client leaves.
    xvfb, number = start_announcing(
        ["Xvfb", "-displayfd", "{fd}", "-noreset", "-screen", "0", f"{size[0]}x{size[1]}x24", "-nolisten", "tcp"],
        "Xvfb", env, os.path.join(work_dir, "xvfb.log"))
    return xvfb, f":{number}"


def wait_for_window(process, env, title, exit_details=lambda: "", seconds=60, own_pid=True):
    """Waits until `process` shows a visible window titled `title`; returns its id for xdotool.
    `exit_details` adds to the failure should the process end first. A process whose windows carry another
    number than its own (one started in a process namespace of its own) asks for `own_pid=False`: then any
    window of that title counts, which only a private X server makes sound."""
    deadline = time.monotonic() + seconds
    whose = ["--pid", str(process.pid)] if own_pid else ["--name", "."]
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise Failure(f"the program exited with {process.returncode} before showing a window{exit_details()}")
        for window in run("xdotool", "search", "--onlyvisible", *whose, env=env, check=False).split():
            if run("xdotool", "getwindowname", window, env=env, check=False).strip() == title:
                return window
        time.sleep(0.05)
    raise Failure(f"no visible window titled {title!r} appeared within {seconds} s")


def window_geometry(env, window):
    """The X window's place and size on the screen: (left, top, width, height)."""
    fields = dict(line.split("=", 1) for line in run("xdotool", "getwindowgeometry", "--shell", window, env=env).split())
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def wait_for_focus(env, window, seconds=15):
    """Waits until the X window has the keyboard focus; without a window manager nothing gives it by itself."""
    deadline = time.monotonic() + seconds
    while run("xdotool", "getwindowfocus", env=env, check=False).strip() != window:
        if time.monotonic() > deadline:
            raise Failure(f"X window {window} did not get the keyboard focus within {seconds} s")
        time.sleep(0.02)


def close_by_frame(env, window):
    """Asks the window to close with WM_DELETE_WINDOW, as a window manager's close button does."""
    from Xlib import X, display, protocol
    connection = display.Display(env["DISPLAY"])
    try:
        resource = connection.create_resource_object("window", int(window))
        wm_protocols = connection.intern_atom("WM_PROTOCOLS")
        wm_delete = connection.intern_atom("WM_DELETE_WINDOW")
        offered = resource.get_full_property(wm_protocols, X.AnyPropertyType)
        if offered is None or wm_delete not in offered.value:
            raise Failure("the window does not offer WM_DELETE_WINDOW, so a window manager would kill it")
        message = protocol.event.ClientMessage(window=resource, client_type=wm_protocols,
                                               data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
        resource.send_event(message, event_mask=X.NoEventMask)
        # A round trip, not a flush: a server that sees the connection closed may drop what it has not read yet.
        connection.sync()
    finally:
        connection.close()


def type_calculation(env, capital, rate, days):
    """Types a calculation from the window's starting focus and presses Berechnen, by keyboard only: the
    focus starts on Ende, Tab reaches Kapital, Zinssatz, Tage and Berechnen in turn, Space presses it."""
    for text in (capital, rate, days):
        run("xdotool", "key", "Tab", "ctrl+a", env=env)
        run("xdotool", "type", "--", text, env=env)  # type takes all that follows as its text
    run("xdotool", "key", "Tab", "space", env=env)


def read_clipboard(env, expected, seconds=15):
    """The X clipboard's text, polled until it is `expected` or `seconds` have passed."""
    deadline = time.monotonic() + seconds
    text = None
    while time.monotonic() < deadline:
        text = run("xclip", "-selection", "clipboard", "-o", env=env, timeout=3, check=False)
        if text == expected:
            break
        time.sleep(0.05)
    return text
