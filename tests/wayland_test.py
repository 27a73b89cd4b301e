#!/usr/bin/python3
"""End-to-end test on Wayland: the real zinsberechnung under weston, with only WAYLAND_DISPLAY set,
checked against the same program on X11.

The X11 window is the reference: it is grabbed at start and after one calculation typed in, and the
window under weston must show the same client area pixel for pixel in both states. On the way the
test checks what the desktop gets from the program (platform, app id, title, fixed size), clicks the
maximise button of the frame that Qt draws itself, which must ask weston nothing and change nothing
(weston ends a client that cannot take the maximised size), and ends it by that frame's close button.

Weston runs as an X11 client inside a private Xvfb, since only then does it have a seat that xdotool
can drive; its pointer moves relatively, so every pointer move leaves its window and comes back in.

Usage: wayland_test.py PATH-TO-ZINSBERECHNUNG
"""

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.names import APP_ID, TITLE, client_size
from tests.support.processes import ProgramRun, clean_env, ending, run, stop
from tests.support.runner import Failure, executable, require_tools, run_checks, step
from tests.support.wayland import start_weston, weston_screenshot
from tests.support.x11 import close_by_frame, read_clipboard, start_xvfb, type_calculation, wait_for_focus, wait_for_window, window_geometry

CLIENT_SIZE = client_size()
# Kapital, Zinssatz and Tage, typed in by keyboard from the start.
CALCULATION = ("1000", "5", "90")
EXPECTED_INTEREST = "12,50 €"

WESTON_SIZE = (800, 600)  # inside Xvfb's 1024x768, which leaves room to move the pointer out of it
OUTSIDE_WESTON = (1000, 700)
PANEL_SPOT = (790, 4)  # on weston's top panel, which no window covers: the pointer waits there

OVERALL_LIMIT_S = 150  # every wait is bounded too; this bounds the whole run on top of that

TOOLS = {  # command -> Debian package that provides it
    "Xvfb": "xvfb",
    "xdpyinfo": "x11-utils",
    "xdotool": "xdotool",
    "xclip": "xclip",
    "weston": "weston",
    "weston-screenshooter": "weston",
    "import": "imagemagick",
    "convert": "imagemagick",
}

class Image:
    """An RGB picture, 8 bits per value, as rows of bytes."""

    def __init__(self, path):
        # ImageMagick turns any screenshot into binary PPM, which needs no decoder here.
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30, check=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        if header is None:
            raise Failure(f"convert did not turn {path} into an 8-bit PPM")
        self.path = path
        self.width, self.height = int(header[1]), int(header[2])
        self.pixels = ppm[header.end():]
        if len(self.pixels) != self.width * self.height * 3:
            raise Failure(f"{path}: {len(self.pixels)} bytes of pixels for {self.width}x{self.height}")

    def row(self, y, left=0, width=None):
        width = self.width - left if width is None else width
        start = (y * self.width + left) * 3
        return self.pixels[start:start + width * 3]

    def pixel(self, x, y):
        return self.row(y, x, 1)

    def differing_pixels(self, part, left, top):
        """How many pixels of `part` differ from this picture's with `part` put at (left, top)."""
        count = 0
        for y in range(part.height):
            mine, theirs = self.row(top + y, left, part.width), part.row(y)
            if mine != theirs:
                count += sum(mine[i:i + 3] != theirs[i:i + 3] for i in range(0, len(mine), 3))
        return count

    def find(self, part):
        """The (left, top) where `part` appears in this picture unchanged, or None."""
        # Looks for the row of `part` with the most different pixels: a plain row matches anywhere.
        key_y = max(range(part.height), key=lambda y: len({part.row(y)[i:i + 3] for i in range(0, part.width * 3, 3)}))
        key = part.row(key_y)
        for y in range(key_y, self.height - part.height + key_y + 1):
            line = self.row(y)
            at = line.find(key)
            while at != -1:
                if at % 3 == 0 and at // 3 + part.width <= self.width:
                    left, top = at // 3, y - key_y
                    if all(self.row(top + r, left, part.width) == part.row(r) for r in range(part.height)):
                        return left, top
                at = line.find(key, at + 1)
        return None


def program_env(base_env, **settings):
    """The program's environment: nothing of a display but what `settings` gives, German locale."""
    return clean_env(base_env, keep=("DBUS_SESSION_BUS_ADDRESS",), drop_prefixes=("LC_", "QT_", "WAYLAND_", "XDG_"),
                     **{"LANG": "de_DE.UTF-8", **settings})


class Program(ProgramRun):
    """One run of zinsberechnung, its Wayland protocol log in its standard error."""

    def own_messages(self):
        """Standard error without the Wayland protocol log, which starts each line with a timestamp."""
        return "\n".join(line for line in self.stderr().splitlines() if not re.match(r"\[\s*\d+\.\d+\]", line))

    def mapped_plugin(self, folder, seconds):
        """The file name of the Qt plugin of `folder` (platforms, wayland-decoration-client, ...) that the program
        loaded, read from its memory map: the plugin whose code is mapped executable; None if none within
        `seconds`. Qt maps each plugin file read-only for a moment to read its metadata, while it looks for the one
        to load, so a read-only mapping says nothing."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failure(f"{self.label}: zinsberechnung {ending(self.process.returncode)} before loading a "
                              f"plugin of {folder}; it said: {self.own_messages().strip()!r}")
            try:
                with open(f"/proc/{self.process.pid}/maps") as maps:
                    found = re.search(rf"^\S+ r-xp .*/{folder}/(lib\S+\.so)$", maps.read(), re.MULTILINE)
            except OSError:
                found = None
            if found:
                return found[1]
            time.sleep(0.02)
        return None

    def platform_plugin(self, seconds=15):
        """The file name of the Qt platform plugin the program loaded."""
        plugin = self.mapped_plugin("platforms", seconds)
        if plugin is None:
            raise Failure(f"{self.label}: zinsberechnung loaded no platform plugin within {seconds} s")
        return plugin

    def decoration_plugin(self, seconds=10):
        """The name of the frame plugin of Qt's Wayland platform the program loaded (adwaita, bradient), or None."""
        plugin = self.mapped_plugin("wayland-decoration-client", seconds)
        return plugin[len("lib"):-len(".so")] if plugin else None

    def said(self):
        return f"it said: {self.own_messages().strip()!r}"

    def still_running_details(self):
        return self.threads()

    def threads(self):
        """What each thread of the program waits in, to tell a hang from a slow exit."""
        waits = []
        for task in sorted(os.listdir(f"/proc/{self.process.pid}/task")):
            try:
                with open(f"/proc/{self.process.pid}/task/{task}/comm") as comm, \
                        open(f"/proc/{self.process.pid}/task/{task}/wchan") as wchan:
                    waits.append(f"{comm.read().strip()} in {wchan.read().strip() or '-'}")
            except OSError:
                pass
        return f"its threads wait: {', '.join(waits)}"


def settled_grab(grab, name, seconds=60):
    """Grabs until two grabs in a row agree, so that no repaint is caught half done."""
    deadline = time.monotonic() + seconds
    previous = grab(f"{name}-0")
    attempt = 1
    while time.monotonic() < deadline:
        time.sleep(0.1)
        current = grab(f"{name}-{attempt}")
        if current.pixels == previous.pixels:
            return current
        previous, attempt = current, attempt + 1
    raise Failure(f"{name}: the picture kept changing for {seconds} s")


def x11_reference(binary, x_env, work_dir):
    """Runs the program on X11 alone; returns its client area at start and after the calculation."""
    program = Program(binary, program_env(os.environ, DISPLAY=x_env["DISPLAY"],
                                          XDG_RUNTIME_DIR=x_env["XDG_RUNTIME_DIR"]), work_dir, "X11")
    try:
        plugin = program.platform_plugin()
        if plugin != "libqxcb.so":
            raise Failure(f"X11: with only DISPLAY set, zinsberechnung loaded {plugin}, not libqxcb.so")
        window = wait_for_window(program.process, x_env, TITLE)
        left, top, _, _ = window_geometry(x_env, window)
        # The pointer stays off the window, so that no control is drawn hovered.
        corner_covered = left + CLIENT_SIZE[0] > 1023 and top + CLIENT_SIZE[1] > 767
        away = (0, 0) if corner_covered else (1023, 767)
        run("xdotool", "mousemove", str(away[0]), str(away[1]), env=x_env)
        # With no window manager nothing activates the window; under weston it is active from the start.
        run("xdotool", "windowfocus", window, env=x_env)
        wait_for_focus(x_env, window)

        def grab(name):
            path = os.path.join(work_dir, f"x11-{name}.png")
            run("import", "-window", window, "-depth", "8", path, env=x_env)
            return Image(path)

        at_start = settled_grab(grab, "start")
        if (at_start.width, at_start.height) != CLIENT_SIZE:
            raise Failure(f"X11: the window is {at_start.width}x{at_start.height}, expected "
                          f"{CLIENT_SIZE[0]}x{CLIENT_SIZE[1]}")
        step(f"X11: grabbed window {window} at start")
        type_calculation(x_env, *CALCULATION)
        after_calculation = settled_grab(grab, "calculated")
        step("X11: typed the calculation and grabbed the window")
        # What the reference shows must be right too, else both could agree on a wrong result.
        run("xdotool", "key", "Tab", "ctrl+a", "ctrl+c", env=x_env)
        shown = read_clipboard(x_env, EXPECTED_INTEREST)
        if shown != EXPECTED_INTEREST:
            raise Failure(f"X11: txtZinsen shows {shown!r}, expected {EXPECTED_INTEREST!r}")
        step(f"X11: txtZinsen shows {shown!r}")
        close_by_frame(x_env, window)
        program.expect_exit_code_0("WM_DELETE_WINDOW")
        return at_start, after_calculation
    finally:
        program.stop()


class Weston:
    """Weston as a window of the Xvfb, with a pointer that xdotool moves and clicks."""

    def __init__(self, x_env, work_dir):
        self.x_env = x_env
        self.work_dir = work_dir
        self.process, self.clients_env = start_weston(x_env, work_dir, backend="x11", size=WESTON_SIZE,
                                                      screenshots=True)
        step(f"weston runs (pid {self.process.pid}) in a window of {x_env['DISPLAY']}")
        self.shots = 0
        self.point_at(PANEL_SPOT)

    def point_at(self, spot):
        # Weston takes the pointer's place anew only where it enters weston's window.
        run("xdotool", "mousemove", str(OUTSIDE_WESTON[0]), str(OUTSIDE_WESTON[1]), "sleep", "0.05",
            "mousemove", str(spot[0]), str(spot[1]), "sleep", "0.05", env=self.x_env)

    def click(self, spot):
        self.point_at(spot)
        run("xdotool", "click", "1", "sleep", "0.05", env=self.x_env)
        self.point_at(PANEL_SPOT)

    def screenshot(self, name):
        self.shots += 1
        folder = os.path.join(self.work_dir, f"weston-{self.shots:03d}-{name}")
        return Image(weston_screenshot(self.clients_env, self.x_env, folder))

    def wait_for(self, part, name, seconds=15):
        """Takes screenshots until `part` appears in one; returns its (left, top) there."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = self.screenshot(name).find(part)
            if found is not None:
                return found
            time.sleep(0.1)
        raise Failure(f"no screenshot within {seconds} s shows the client area as X11 does it ({name})")

    def stop(self):
        stop(self.process)


def requests_of(stderr, request, interface="xdg_toplevel"):
    """The arguments of each request of that name in the program's protocol log; the object's number
    follows '@' up to libwayland 1.22 and '#' from 1.23."""
    return re.findall(rf"-> {interface}\W\d+\.{request}\((.*)\)$", stderr, re.MULTILINE)


def check_what_the_desktop_gets(program):
    log = program.stderr()
    app_ids, titles = requests_of(log, "set_app_id"), requests_of(log, "set_title")
    if app_ids != [f'"{APP_ID}"']:
        raise Failure(f"the program sent the app ids {app_ids}, expected just \"{APP_ID}\"")
    if not titles or titles[-1] != f'"{TITLE}"':
        raise Failure(f"the program sent the titles {titles}, the last of them should be \"{TITLE}\"")
    # A fixed size: the minimum is the maximum. Qt 6.4 sends the client area's size, Qt 6.8 that of the
    # window's geometry, which takes in the frame Qt draws around the client area.
    geometries = requests_of(log, "set_window_geometry", "xdg_surface")
    if not geometries:
        raise Failure("the program sent no xdg_surface.set_window_geometry")
    width, height = (int(value) for value in geometries[-1].split(", ")[2:])
    if not (CLIENT_SIZE[0] <= width < CLIENT_SIZE[0] + 50 and CLIENT_SIZE[1] <= height < CLIENT_SIZE[1] + 100):
        raise Failure(f"the window's geometry is {width}×{height}, expected the client area {CLIENT_SIZE} "
                      "with at most a frame around it")
    allowed = (f"{CLIENT_SIZE[0]}, {CLIENT_SIZE[1]}", f"{width}, {height}")
    minimum, maximum = requests_of(log, "set_min_size"), requests_of(log, "set_max_size")
    if not minimum or not maximum or minimum[-1] != maximum[-1] or minimum[-1] not in allowed:
        raise Failure(f"the program's set_min_size requests were {minimum}, its set_max_size {maximum}; the last "
                      f"of each should be the same, the client area's or the window geometry's size, one of {allowed}")
    step(f"Wayland: app id {app_ids[0]}, title {titles[-1]}, minimum and maximum size ({minimum[-1]}), "
         f"window geometry {width}×{height}")


def title_bar_marks(screen, rectangle):
    """The marks drawn in the right half of the frame's title bar, rightmost first: each the
    (left, top, right, bottom) of a run of columns that hold ink."""
    left, top, width, height = rectangle
    side = (width - CLIENT_SIZE[0]) // 2
    title_bottom = top + height - CLIENT_SIZE[1] - side  # the frame's bottom edge is as wide as its sides
    if title_bottom - top < 10:
        raise Failure(f"the window {rectangle} has no title bar above its {CLIENT_SIZE} client area")
    background = screen.pixel(left + width // 2, top + 2)

    def ink(x, y):
        return sum(background) - sum(screen.pixel(x, y)) > 300

    rows = range(top + 2, title_bottom - 1)
    marks, run_start = [], None
    for x in range(left + width - side - 1, left + width // 2, -1):
        inked = [y for y in rows if ink(x, y)]
        if inked and run_start is None:
            run_start, run_rows = x, inked
        elif inked:
            run_rows += inked
        elif run_start is not None:
            marks.append((x + 1, min(run_rows), run_start, max(run_rows)))
            run_start = None
    return marks, ink


def is_outline(mark, ink):
    """Whether a mark is a rectangle's outline, as the maximise button's is (not the close button's
    cross, nor the minimise button's bar)."""
    left, top, right, bottom = mark
    if right - left < 4 or bottom - top < 4:
        return False
    edges = ([(x, top) for x in range(left, right + 1)] + [(x, bottom) for x in range(left, right + 1)]
             + [(left, y) for y in range(top, bottom + 1)] + [(right, y) for y in range(top, bottom + 1)])
    return all(ink(x, y) for x, y in edges) and not ink((left + right) // 2, (top + bottom) // 2 + 1)


def maximise_spot(screen, rectangle):
    """The middle of the frame's maximise button; where Qt draws none, the spot beside the close
    button where it would be."""
    marks, ink = title_bar_marks(screen, rectangle)
    if not marks:
        raise Failure(f"the title bar of the window at {rectangle} shows no button (see {screen.path})")
    for left, top, right, bottom in marks:
        if is_outline((left, top, right, bottom), ink):
            return (left + right) // 2, (top + bottom) // 2
    close_left, top, _, bottom = marks[0]
    width = marks[0][2] - close_left
    step("the frame draws no maximise button; clicking where it would be")
    return close_left - width - (width // 2), (top + bottom) // 2


def frame_rectangle(screen, client_left, client_top):
    """(left, top, width, height) of the frame that Qt draws around the client area at (client_left,
    client_top): as far as the frame's colour reaches above and beside it."""
    frame = screen.pixel(client_left, client_top - 1)
    top = client_top - 1
    while top > 0 and screen.pixel(client_left, top - 1) == frame:
        top -= 1
    left = client_left
    while left > 0 and screen.pixel(left - 1, client_top + 1) == frame:
        left -= 1
    side = client_left - left
    return left, top, CLIENT_SIZE[0] + 2 * side, client_top - top + CLIENT_SIZE[1] + side


def close_button(screen, client_left, client_top):
    """A point inside the close button of Qt's own frame: the rightmost mark in the title bar."""
    frame = screen.pixel(client_left, client_top - 1)
    title_top = client_top - 1
    while title_top > 0 and screen.pixel(client_left, title_top - 1) == frame:
        title_top -= 1
    middle = (title_top + client_top) // 2
    x = client_left + CLIENT_SIZE[0] - 1
    while x > client_left and screen.pixel(x, middle) == frame:
        x -= 1
    if x <= client_left + CLIENT_SIZE[0] // 2:
        raise Failure(f"found no button in the right half of the title bar (row {middle}) in {screen.path}")
    return x - 3, middle


def on_wayland(binary, x_env, work_dir, at_start, after_calculation):
    weston = Weston(x_env, work_dir)
    program = None
    try:
        env = program_env(os.environ, WAYLAND_DEBUG="1", **weston.clients_env)
        program = Program(binary, env, work_dir, "Wayland")
        plugin = program.platform_plugin()
        if not plugin.startswith("libqwayland-"):
            raise Failure(f"Wayland: zinsberechnung loaded the platform plugin {plugin}, not Qt's wayland one")
        step(f"Wayland: zinsberechnung loaded {plugin}")
        left, top = weston.wait_for(at_start, "start")
        step(f"Wayland: the client area at ({left},{top}) matches the X11 window at start")
        check_what_the_desktop_gets(program)

        type_calculation(x_env, *CALCULATION)
        deadline = time.monotonic() + 10
        while True:
            screen = weston.screenshot("calculated")
            differing = screen.differing_pixels(after_calculation, left, top)
            if differing == 0:
                break
            if time.monotonic() > deadline:
                raise Failure(f"after the calculation, {differing} pixels of the client area differ from the X11 "
                              f"window's, which shows {EXPECTED_INTEREST!r} (see {screen.path})")
            time.sleep(0.1)
        step(f"Wayland: after the calculation the client area matches the X11 window, so it shows "
             f"{EXPECTED_INTEREST!r}")

        # The frame's maximise button, found on the pixels, asks nothing and leaves all as it was.
        frame = frame_rectangle(screen, left, top)
        spot = maximise_spot(screen, frame)
        weston.click(spot)
        step(f"Wayland: clicked the frame's maximise button at {spot}")
        time.sleep(0.5)
        screen = weston.screenshot("after-maximise")
        wrong = []
        if program.process.poll() is not None:
            wrong.append(f"zinsberechnung {ending(program.process.returncode)}; {program.said()}")
        elif asked := requests_of(program.stderr(), "set_maximized"):
            wrong.append(f"the program asked weston to maximise it {len(asked)} time(s)")
        elif (differing := screen.differing_pixels(after_calculation, left, top)) != 0:
            wrong.append(f"{differing} pixels of the client area at ({left},{top}) changed (see {screen.path})")
        elif frame_rectangle(screen, left, top) != frame:
            wrong.append(f"the frame {frame} became {frame_rectangle(screen, left, top)} (see {screen.path})")
        if wrong:
            raise Failure("Wayland: after the click on maximise, " + "; ".join(wrong))
        step(f"Wayland: the program runs on, the window with its frame still covers {frame}")

        button = close_button(screen, left, top)
        weston.click(button)
        step(f"Wayland: clicked the frame's close button at {button}")
        program.expect_exit_code_0("a click on the frame's close button")
        said = program.own_messages().strip()
        if said:
            step(f"Wayland: stderr of zinsberechnung besides the protocol log: {said!r}")
    finally:
        if program is not None:
            program.stop()
        weston.stop()


def checks(arguments, work_dir):
    binary = executable(arguments[0])
    require_tools(TOOLS, xlib=True)
    runtime_dir = os.path.join(work_dir, "runtime")
    os.mkdir(runtime_dir, 0o700)
    base = program_env(os.environ, XDG_RUNTIME_DIR=runtime_dir)
    xvfb, display = start_xvfb(base, work_dir)
    try:
        x_env = {**base, "DISPLAY": display}
        step(f"Xvfb runs on {display} (pid {xvfb.pid})")
        at_start, after_calculation = x11_reference(binary, x_env, work_dir)
        on_wayland(binary, x_env, work_dir, at_start, after_calculation)
    finally:
        stop(xvfb)


if __name__ == "__main__":
    sys.exit(run_checks(checks, "PATH-TO-ZINSBERECHNUNG", limit_s=OVERALL_LIMIT_S, work_dir_prefix="zins-wayland-",
                        keep_on_failure=True, say=step))
