#!/usr/bin/python3
"""End-to-end test of the window's one size as a GNOME session on Wayland runs the program: under GNOME's
compositor mutter and under weston, each nested in a private Xvfb, with XDG_CURRENT_DESKTOP=GNOME, a session
bus and xdg-desktop-portal, through which Qt's frame reads GNOME's title-bar buttons, for GNOME's default
button layout (close only) and for one with a maximise button.

Qt draws the frame itself there (adwaita from Qt 6.8 on, bradient before), and its frames ask the compositor
to maximise the window on a double-click on the title bar and on their maximise button. For each way a user
maximises a window (the double-click, the maximise button where the frame draws one, GNOME's Super+Up) the
window must stay exactly as and where it was, the program must have asked for no maximised or full-screen
state, and it must run on; then the frame's close button ends it with exit code 0.

Usage: gnome_session_test.py PATH-TO-ZINSBERECHNUNG
"""

import os
import re
import sys
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.names import client_size
from tests.support.processes import run
from tests.support.runner import Failure, executable, require_tools, run_checks, step
from tests.support.session import Session, set_gnome_setting
from tests.support.wayland import start_weston, wayland_clients_env
from tests.wayland_test import Image, Program, program_env, requests_of, title_bar_marks, is_outline

CLIENT_SIZE = client_size()
COMPOSITOR_SIZE = (800, 600)  # the nested compositor's window, at the Xvfb's top left
OUTSIDE = (1000, 700)  # on the Xvfb beside the compositor's window
PARKED = (COMPOSITOR_SIZE[0] - 10, COMPOSITOR_SIZE[1] - 10)  # inside it, away from the window
LAYOUTS = {"GNOME's default buttons": "appmenu:close",
           "buttons with maximise": "appmenu:minimize,maximize,close"}
SIZE_REQUESTS = ("set_maximized", "set_fullscreen")
OVERALL_LIMIT_S = 300

TOOLS = {"Xvfb": "xvfb", "xdotool": "xdotool", "dbus-daemon": "dbus", "gsettings": "libglib2.0-bin",
         "dbus-update-activation-environment": "dbus-bin", "mutter": "mutter", "weston": "weston",
         "import": "imagemagick", "convert": "imagemagick",
         "/usr/libexec/xdg-desktop-portal": "xdg-desktop-portal",
         "/usr/libexec/xdg-desktop-portal-gnome": "xdg-desktop-portal-gnome"}


class Screen:
    """The nested compositor's output as the Xvfb shows it, and its pointer. Weston takes the pointer's place
    anew only where it enters weston's window, so every move leaves that window first."""

    def __init__(self, env, work_dir, relative_pointer, size=COMPOSITOR_SIZE):
        self.env = env
        self.size = size
        self.work_dir = work_dir
        self.relative_pointer = relative_pointer
        self.shots = 0

    def point_at(self, spot):
        moves = ["mousemove", str(OUTSIDE[0]), str(OUTSIDE[1]), "sleep", "0.05"] if self.relative_pointer else []
        run("xdotool", *moves, "mousemove", str(spot[0]), str(spot[1]), "sleep", "0.1", env=self.env)

    def click(self, spot, count=1):
        self.point_at(spot)
        run("xdotool", "click", "--repeat", str(count), "--delay", "120", "1", "sleep", "0.1", env=self.env)
        self.point_at(PARKED)

    def shot(self, name):
        self.shots += 1
        path = os.path.join(self.work_dir, f"screen-{self.shots:03d}-{name}.png")
        run("import", "-window", "root", "-depth", "8", "-crop",
            f"{self.size[0]}x{self.size[1]}+0+0", "+repage", path, env=self.env)
        return Image(path)

    def settled(self, name, seconds=60):
        """A screenshot that the next one, a moment later, agrees with."""
        deadline = time.monotonic() + seconds
        previous = self.shot(name)
        while time.monotonic() < deadline:
            time.sleep(0.2)
            current = self.shot(name)
            if current.pixels == previous.pixels:
                return current
            previous = current
        raise Failure(f"{name}: the compositor's output kept changing for {seconds} s")


BRIGHT = re.compile(rb"[\xc8-\xff]{3}")  # a pixel with every channel at 200 or more


def window_rectangle(screen):
    """(left, top, width, height) of the light window with its light frame on the dark desktop, or None; the
    corner where the pointer waits does not count."""
    top = left = right = bottom = None
    for y in range(screen.height):
        row = screen.row(y, 0, PARKED[0] - 2) if y >= PARKED[1] - 20 else screen.row(y)
        bright = [match.start() // 3 for match in BRIGHT.finditer(row) if match.start() % 3 == 0]
        if bright:
            top = y if top is None else top
            left = bright[0] if left is None else min(left, bright[0])
            right = bright[-1] if right is None else max(right, bright[-1])
            bottom = y
    return None if top is None else (left, top, right - left + 1, bottom - top + 1)


def client_pixels(screen, rectangle):
    """The pixels of the window's contents, below the frame's title bar, which may draw itself anew (its title
    once the portal has told its font, its buttons as the pointer passes)."""
    left, top, width, height = rectangle
    side = (width - CLIENT_SIZE[0]) // 2
    client_top = top + height - CLIENT_SIZE[1] - side
    return [screen.row(y, left + side, CLIENT_SIZE[0]) for y in range(client_top, client_top + CLIENT_SIZE[1])]


def larger_configures(log, rectangle):
    """The sizes, larger than the window's `rectangle` with its frame, that the compositor configured it to."""
    sizes = {(int(width), int(height))
             for width, height in re.findall(r"xdg_toplevel\W\d+\.configure\((\d+), (\d+), array", log)}
    return sorted(size for size in sizes if size[0] > rectangle[2] + 50 or size[1] > rectangle[3] + 50)


def start_mutter(session):
    socket = "wayland-zins-mutter"
    mutter, log = session.start(["mutter", "--nested", "--wayland", "--no-x11", f"--wayland-display={socket}"],
                                "mutter")
    return wayland_clients_env(mutter, "mutter", session.env["XDG_RUNTIME_DIR"], socket, log, 30)


def start_nested_weston(session):
    weston, clients_env = start_weston(session.env, session.work_dir, backend="x11", size=COMPOSITOR_SIZE,
                                       panel=False)
    session.processes.append(weston)
    return clients_env


class Case:
    """The program in a fresh GNOME session under one compositor, with one button layout."""

    def __init__(self, binary, work_dir, compositor, layout_name):
        self.label = f"{compositor}, {layout_name}"
        self.compositor = compositor
        self.layout = LAYOUTS[layout_name]
        self.session = Session(work_dir, "GNOME")
        set_gnome_setting(self.session, "org.gnome.desktop.wm.preferences", "button-layout", self.layout)
        clients_env = start_mutter(self.session) if compositor == "mutter" else start_nested_weston(self.session)
        # As GNOME's session does once its compositor runs: the portal, started by the bus, must find it.
        self.session.tell_bus(XDG_CURRENT_DESKTOP="GNOME", **clients_env)
        env = program_env(self.session.env, WAYLAND_DEBUG="1", **clients_env,
                          **{name: self.session.env[name] for name in ("HOME", "XDG_CONFIG_HOME",
                                                                       "XDG_CURRENT_DESKTOP")})
        self.program = Program(binary, env, work_dir, compositor)
        self.screen = Screen(self.session.env, work_dir, relative_pointer=compositor == "weston")

    def run(self):
        plugin = self.program.platform_plugin()
        if not plugin.startswith("libqwayland-"):
            raise Failure(f"{self.label}: zinsberechnung loaded the platform plugin {plugin}, not Qt's wayland one")
        frame = self.program.decoration_plugin()
        step(f"{self.label}: Qt draws its frame with the decoration plugin {frame}")
        if frame is None:
            raise Failure(f"{self.label}: Qt loaded no frame of its own")
        self.screen.point_at(PARKED)
        before = self.screen.settled("start")
        deadline = time.monotonic() + 60
        while (rectangle := window_rectangle(before)) is None:
            if time.monotonic() > deadline:
                raise Failure(f"{self.label}: no window was shown within 60 s")
            before = self.screen.settled("start")
        left, top, width, height = rectangle
        # Nested mutter passes later pointer moves on only after a first click into the window's contents;
        # the form's empty lower left takes it without a change.
        self.screen.click((left + width // 2 - CLIENT_SIZE[0] // 2 + 40, top + height - 30))
        before = self.screen.settled("start")
        rectangle = window_rectangle(before)
        step(f"{self.label}: the window with its frame covers {rectangle}")

        self.screen.click((rectangle[0] + rectangle[2] // 4, rectangle[1] + 12), count=2)
        self.expect_unchanged("a double-click on the title bar", before, rectangle)

        marks, ink = title_bar_marks(before, rectangle)
        # The desktop shows through the frame's rounded corners, at its top.
        marks = [mark for mark in marks if mark[1] > rectangle[1] + 4]
        maximise = [mark for mark in marks if is_outline(mark, ink)]
        drawn = frame != "adwaita" or "maximize" in self.layout
        if drawn != bool(maximise):
            raise Failure(f"{self.label}: the frame {frame} {'draws no' if drawn else 'draws a'} maximise button "
                          f"(see {before.path}); with the buttons {self.layout!r} it should "
                          f"{'' if drawn else 'not '}draw one")
        if maximise:
            mark_left, mark_top, mark_right, mark_bottom = maximise[0]
            self.screen.click(((mark_left + mark_right) // 2, (mark_top + mark_bottom) // 2))
            self.expect_unchanged("a click on the frame's maximise button", before, rectangle)
        else:
            step(f"{self.label}: the frame draws no maximise button, as the layout {self.layout!r} asks")

        if self.compositor == "mutter":
            run("xdotool", "key", "super+Up", env=self.session.env)
            self.expect_unchanged("Super+Up", before, rectangle)
        else:
            step(f"{self.label}: skipped Super+Up, which weston binds to nothing and passes on to the window")

        if not marks:
            raise Failure(f"{self.label}: the frame draws no close button (see {before.path})")
        close_left, close_top, close_right, close_bottom = marks[0]
        self.screen.click(((close_left + close_right) // 2, (close_top + close_bottom) // 2))
        self.program.expect_exit_code_0("a click on the frame's close button")

    def expect_unchanged(self, gesture, before, rectangle):
        time.sleep(1.5)
        after = self.screen.settled(gesture.replace(" ", "-"))
        wrong = []
        if self.program.process.poll() is not None:
            wrong.append(f"zinsberechnung ended: {self.program.said()}")
        if (now := window_rectangle(after)) != rectangle:
            wrong.append(f"the window moved or changed its size from {rectangle} to {now} (see {after.path})")
        elif client_pixels(after, now) != client_pixels(before, rectangle):
            wrong.append(f"the window is in its place but looks different (see {after.path} against {before.path})")
        log = self.program.stderr()
        for request in SIZE_REQUESTS:
            if asked := requests_of(log, request):
                wrong.append(f"the program asked {request} {len(asked)} time(s)")
        if larger := larger_configures(log, rectangle):
            wrong.append(f"the compositor configured the window to {larger}")
        if wrong:
            raise Failure(f"{self.label}: after {gesture}, " + "; ".join(wrong))
        step(f"{self.label}: after {gesture} the window is as and where it was, and nothing was asked")

    def close(self):
        self.program.stop()
        self.session.close()


def checks(arguments, work_dir):
    binary = executable(arguments[0])
    require_tools(TOOLS)
    for compositor in ("mutter", "weston"):
        for layout_name in LAYOUTS:
            case_dir = os.path.join(work_dir, f"{compositor}-{LAYOUTS[layout_name].replace(':', '-')}")
            os.mkdir(case_dir)
            case = Case(binary, case_dir, compositor, layout_name)
            try:
                case.run()
            finally:
                case.close()


if __name__ == "__main__":
    sys.exit(run_checks(checks, "PATH-TO-ZINSBERECHNUNG", limit_s=OVERALL_LIMIT_S, work_dir_prefix="zins-gnome-",
                        keep_on_failure=True, say=step))
