#!/usr/bin/python3
"""End-to-end test on GNOME's compositor: the real zinsberechnung under mutter on Wayland, with a
click on the maximise button of the frame that Qt draws there.

GNOME offers no server-side frames, so Qt draws its own, with a maximise button whatever the window's
size and flags, and GNOME would grant what that button asks. The window has one size: the click must
ask nothing of mutter, and after it the window must look exactly as before, in the same place, still
a Wayland client of mutter. Then a Space on Ende, which has the focus from the start, ends it.

Mutter runs nested, as a window of a private Xvfb, where xdotool drives its pointer and keyboard,
on that desktop's session bus.

Usage: mutter_test.py PATH-TO-ZINSBERECHNUNG
"""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.real_window import main, step
from tests.wayland_test import CLIENT_SIZE, Image, Program, maximise_spot, program_env, requests_of
from tests.support.processes import die_with_parent, run, stop
from tests.support.runner import Failure, require_tools
from tests.support.wayland import wayland_clients_env

SOCKET = "wayland-zins-mutter"
MUTTER_SIZE = (800, 600)  # the nested mutter's window, at the Xvfb's top left
# Where the pointer waits between clicks: inside mutter, which draws it, and away from the window
# wherever it stands, so that every screenshot shows it in the same place.
PARKED = (MUTTER_SIZE[0] - 10, MUTTER_SIZE[1] - 10)
OVERALL_LIMIT_S = 90

TOOLS = {"mutter": "mutter", "import": "imagemagick", "convert": "imagemagick"}  # command -> Debian package


def start_mutter(x_env, work_dir):
    """Starts mutter nested in the Xvfb, on the desktop's session bus; returns (mutter, the
    environment its Wayland clients need)."""
    runtime_dir = tempfile.mkdtemp(prefix="mutter-runtime-", dir=work_dir)  # mode 0700, as Wayland wants
    log_path = os.path.join(work_dir, "mutter.log")
    with open(log_path, "wb") as log:
        mutter = subprocess.Popen(["mutter", "--nested", "--wayland", "--no-x11", f"--wayland-display={SOCKET}"],
                                  env={**x_env, "XDG_RUNTIME_DIR": runtime_dir}, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=log, preexec_fn=die_with_parent)
    return mutter, wayland_clients_env(mutter, "mutter", runtime_dir, SOCKET, log_path, 15)


class Screen:
    """Mutter's output as the Xvfb shows it, with the pointer parked."""

    def __init__(self, x_env, work_dir):
        self.x_env = x_env
        self.work_dir = work_dir
        self.shots = 0

    def park_pointer(self):
        run("xdotool", "mousemove", str(PARKED[0]), str(PARKED[1]), "sleep", "0.05", env=self.x_env)

    def shot(self, name):
        self.shots += 1
        path = os.path.join(self.work_dir, f"screen-{self.shots:03d}-{name}.png")
        run("import", "-window", "root", "-depth", "8", "-crop", f"{MUTTER_SIZE[0]}x{MUTTER_SIZE[1]}+0+0",
            "+repage", path, env=self.x_env)
        return Image(path)

    def settled(self, name, seconds=60):
        """A screenshot that the next one, a moment later, agrees with."""
        deadline = time.monotonic() + seconds
        previous = self.shot(name)
        while time.monotonic() < deadline:
            time.sleep(0.15)
            current = self.shot(name)
            if current.pixels == previous.pixels:
                return current
            previous = current
        raise Failure(f"{name}: mutter's output kept changing for {seconds} s")

    def click(self, spot):
        run("xdotool", "mousemove", str(spot[0]), str(spot[1]), "sleep", "0.1", "click", "1", "sleep", "0.1",
            env=self.x_env)
        self.park_pointer()


BRIGHT = re.compile(rb"[\xc8-\xff]{3}")  # a pixel with every channel at 200 or more


def window_rectangle(screen):
    """(left, top, width, height) of the light window with its light frame on GNOME's dark desktop,
    or None; the corner where the pointer waits does not count."""
    found = None
    for y in range(screen.height):
        row = screen.row(y, 0, PARKED[0] - 2) if y >= PARKED[1] - 2 else screen.row(y)
        bright = [match.start() // 3 for match in BRIGHT.finditer(row) if match.start() % 3 == 0]
        if not bright:
            continue
        left, right = bright[0], bright[-1]
        found = (y, left, right) if found is None else (found[0], min(found[1], left), max(found[2], right))
        bottom = y
    if found is None:
        return None
    top, left, right = found
    return left, top, right - left + 1, bottom - top + 1


def window_pixels(screen, rectangle):
    """The pixels of the window and its frame, but for the frame's outermost two pixels: the desktop
    shows through them, and mutter 48 draws its desktop a little differently each time."""
    left, top, width, height = rectangle
    return [screen.row(y, left + 2, width - 4) for y in range(top + 2, top + height - 2)]


def toplevel_requests(program, request):
    return requests_of(program.stderr(), request)


def last_configured_size(program):
    sizes = re.findall(r"xdg_toplevel\W\d+\.configure\((\d+), (\d+), array", program.stderr())
    return tuple(int(value) for value in sizes[-1]) if sizes else None


def scenario_maximise_leaves_the_window_as_it_is(binary, desktop):
    require_tools(TOOLS)
    x_env, work_dir = desktop.env, desktop.work_dir
    mutter, clients_env = start_mutter(x_env, work_dir)
    program = None
    try:
        step(f"mutter runs nested on {x_env['DISPLAY']} (pid {mutter.pid})")
        screen = Screen(x_env, work_dir)
        screen.park_pointer()

        env = program_env(os.environ, WAYLAND_DEBUG="1", **clients_env)
        program = Program(binary, env, work_dir, "mutter")
        plugin = program.platform_plugin()
        if not plugin.startswith("libqwayland-"):
            raise Failure(f"zinsberechnung loaded the platform plugin {plugin}, not Qt's wayland one")
        deadline = time.monotonic() + 60
        before = screen.settled("start")
        while (before_rectangle := window_rectangle(before)) is None:
            if time.monotonic() > deadline:
                raise Failure("mutter showed no window within 60 s")
            before = screen.settled("start")
        step(f"the window with its frame covers {before_rectangle}, through {plugin}")

        spot = maximise_spot(before, before_rectangle)
        screen.click(spot)
        step(f"clicked the frame's maximise button at {spot}; the program asked set_maximized "
             f"{len(toplevel_requests(program, 'set_maximized'))} time(s)")
        time.sleep(0.5)
        after = screen.settled("after-maximise")
        after_rectangle = window_rectangle(after)
        wrong = []
        if after_rectangle != before_rectangle:
            wrong.append(f"the window moved or changed its size from {before_rectangle} to {after_rectangle} "
                         f"(see {after.path})")
        elif window_pixels(after, after_rectangle) != window_pixels(before, before_rectangle):
            wrong.append(f"the window is in its place but looks different (see {after.path} against {before.path})")
        # Qt 6.4 takes configured sizes as the client area's, Qt 6.8 as those of the window with its frame.
        if (size := last_configured_size(program)) not in (None, (0, 0), CLIENT_SIZE, tuple(before_rectangle[2:])):
            wrong.append(f"mutter last configured the window to {size}, not to its {CLIENT_SIZE} "
                         f"or {before_rectangle[2:]} with its frame")
        if asked := toplevel_requests(program, "set_maximized"):
            wrong.append(f"the program asked mutter to maximise it {len(asked)} time(s)")
        if program.process.poll() is not None:
            wrong.append(f"zinsberechnung ended with {program.process.returncode}")
        elif toplevel_requests(program, "destroy"):
            wrong.append("the program destroyed its Wayland toplevel")
        if wrong:
            raise Failure("; ".join(wrong))
        step(f"the window kept its place and size, {before_rectangle}, as a Wayland toplevel of mutter")

        run("xdotool", "key", "space", env=x_env)
        program.expect_exit_code_0("Space on Ende")
    finally:
        if program is not None:
            program.stop()
        stop(mutter)


if __name__ == "__main__":
    sys.exit(main([scenario_maximise_leaves_the_window_as_it_is], limit_s=OVERALL_LIMIT_S))
