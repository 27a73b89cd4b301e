"""The real zinsberechnung as a user and a screen reader meet it, for the tests in this folder.

Each test gets a private X server with an accessibility bus. The program's controls are found through
AT-SPI, as a screen reader finds them, by role and name, and their places on the screen come from
there too; the tests click and type at those places with xdotool, as a user would.
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.accessibility import start_accessibility_bus
from tests.support.names import TITLE
from tests.support.processes import ProgramRun, clean_env, die_with_parent, run, stop
from tests.support.runner import Failure, executable, require_tools, run_checks, step, wait_until
from tests.support.x11 import close_by_frame, read_clipboard, start_xvfb, wait_for_focus, wait_for_window

TOOLS = {  # command -> Debian package that provides it
    "Xvfb": "xvfb",
    "xdotool": "xdotool",
    "xclip": "xclip",
    "dbus-daemon": "dbus",
    "/usr/libexec/at-spi-bus-launcher": "at-spi2-core",
}

def pyatspi():
    """The AT-SPI client module; imported late, since it binds to the bus named in the environment."""
    try:
        import pyatspi as module
    except ImportError:
        raise Failure("missing: the Python module pyatspi (Debian package python3-pyatspi)") from None
    # A hung program fails a call after 5 s, not after D-Bus's 25 s.
    module.setTimeout(5000, 15000)
    return module


# The roles the tests name, by AT-SPI's numbers: their display names differ between versions
# (at-spi2-core 2.56 calls a push button "button").
ROLE_WORDS = {"ROLE_FRAME": "frame", "ROLE_PUSH_BUTTON": "push button", "ROLE_TEXT": "text", "ROLE_LABEL": "label",
              "ROLE_FILLER": "filler", "ROLE_ALERT": "alert", "ROLE_DIALOG": "dialog", "ROLE_IMAGE": "image"}


def role(accessible):
    """The tests' word for the accessible's role, the same whatever AT-SPI's version calls it."""
    module = pyatspi()
    number = accessible.getRole()
    for constant, word in ROLE_WORDS.items():
        if number == getattr(module, constant):
            return word
    return accessible.getRoleName()


class Desktop:
    """A private X server with a session bus and an accessibility bus, as a desktop session has."""

    def __init__(self, work_dir, settings=None):
        require_tools(TOOLS, xlib=True, modules={"pyatspi": "python3-pyatspi"})
        self.work_dir = work_dir
        self.processes = []
        runtime_dir = os.path.join(work_dir, "runtime")
        os.mkdir(runtime_dir, 0o700)
        env = clean_env(LANG="de_DE.UTF-8", XDG_RUNTIME_DIR=runtime_dir, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.update(settings or {})
        self.env = env
        try:
            xvfb, env["DISPLAY"] = start_xvfb(env, work_dir)
            self.processes.append(xvfb)
            step(f"Xvfb runs on {env['DISPLAY']} (pid {xvfb.pid})")
            self.processes[:0] = start_accessibility_bus(env, work_dir)
        except BaseException:
            self.close()
            raise
        # pyatspi finds the bus through this process's own environment.
        os.environ.update(DISPLAY=env["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"])

    def close(self):
        for process in self.processes:
            stop(process)
        self.processes = []

    def screenshot(self, left, top, width, height):
        """The screen's pixels in the rectangle, as rows of (red, green, blue)."""
        from Xlib import X, display
        connection = display.Display(self.env["DISPLAY"])
        try:
            image = connection.screen().root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        finally:
            connection.close()
        data = image.data
        # 24-bit depth comes as 4 bytes a pixel, blue first.
        return [[(data[(row * width + column) * 4 + 2], data[(row * width + column) * 4 + 1],
                  data[(row * width + column) * 4]) for column in range(width)] for row in range(height)]


def inside(point, rectangle):
    x, y = point
    left, top, width, height = rectangle
    return left <= x < left + width and top <= y < top + height


class Program(ProgramRun):
    """One run of zinsberechnung on a Desktop, with its window and its controls through AT-SPI."""

    def __init__(self, desktop, binary, label):
        self.desktop = desktop
        self.env = desktop.env
        super().__init__(binary, self.env, desktop.work_dir, label)
        try:
            self.window = wait_for_window(self.process, self.env, TITLE,
                                          exit_details=lambda: f"; stderr: {self.stderr()!r}")
            self.application = wait_until(self._application, "the program did not appear on the accessibility bus",
                                          seconds=10)
            self.frame = wait_until(lambda: self.application.childCount > 0 and self.application[0],
                                    "the program showed no window on the accessibility bus")
            wait_until(lambda: self.frame.childCount > 0, "the window did not show its controls through AT-SPI")
        except BaseException:
            self.stop()
            raise
        step(f"{label}: window {self.window}, through AT-SPI a {role(self.frame)} "
             f"named {self.frame.name!r} with {self.frame.childCount} controls")

    def _application(self):
        for application in pyatspi().Registry.getDesktop(0):
            if application is not None and application.get_process_id() == self.process.pid:
                return application
        return None

    # What a screen reader sees

    def controls(self):
        """(role name, accessible name, accessible) of each control in the window."""
        return [(role(child), child.name, child) for child in self.frame]

    def control(self, role, name):
        """The one control of `role` (a role name such as "text") named `name`."""
        found = [child for role_name, child_name, child in self.controls() if role_name == role and child_name == name]
        if len(found) != 1:
            seen = ", ".join(f"{role_name} {child_name!r}" for role_name, child_name, _ in self.controls())
            raise Failure(f"{self.label}: expected one {role} named {name!r} through AT-SPI, found {len(found)}; "
                          f"the window has: {seen}")
        return found[0]

    def box(self, name):
        """The text box named `name`; failing a name, the one beside the label of that caption, where a
        sighted user finds it, so that a test of something else still reaches the box (the names
        have their own test)."""
        if any(role == "text" and child_name == name for role, child_name, _ in self.controls()):
            return self.control("text", name)
        label_left, label_top, _, label_height = self.extents(self.control("label", name))

        def overlap(box):
            left, top, _, height = self.extents(box)
            return min(top + height, label_top + label_height) - max(top, label_top) if left > label_left else 0
        boxes = [child for role, _, child in self.controls() if role == "text"]
        beside = max(boxes, key=overlap)
        if overlap(beside) > 0:
            return beside
        # A hidden box has no place on the screen: the one such box is the one sought.
        hidden = [box for box in boxes if self.extents(box)[2:] == (0, 0)]
        if len(hidden) == 1:
            return hidden[0]
        return self.control("text", name)  # fails, listing what there is

    def button_named(self, name):
        """The push button with this caption, or None."""
        for role_name, child_name, child in self.controls():
            if role_name == "push button" and child_name == name:
                return child
        return None

    def button(self, name):
        return self.control("push button", name)

    def text(self, box):
        box.clear_cache()
        return box.queryText().getText(0, -1)

    def showing(self, accessible):
        accessible.clear_cache()
        return accessible.getState().contains(pyatspi().STATE_SHOWING)

    @staticmethod
    def extents(accessible):
        """Left, top, width and height on the screen."""
        box = accessible.queryComponent().getExtents(pyatspi().DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def top_levels(self):
        """(role name, accessible) of each window the program shows, its message boxes included."""
        return [(role(child), child) for child in self.application]

    # What a user does

    def click_at(self, x, y):
        # mousemove --sync would hang when the pointer is already there; a short pause does.
        run("xdotool", "mousemove", str(x), str(y), "sleep", "0.03", "click", "1", env=self.env)

    def click(self, accessible):
        left, top, width, height = self.extents(accessible)
        if width <= 0 or height <= 0:
            raise Failure(f"{self.label}: {role(accessible)} {accessible.name!r} has no place on the screen")
        self.click_at(left + width // 2, top + height // 2)

    def empty_spot(self):
        """A point of the window outside every control: a click there changes no focus."""
        left, top, width, height = self.extents(self.frame)
        taken = [self.extents(child) for child in self.frame]
        for y in range(top + height - 3, top, -7):
            for x in range(left + 3, left + width, 7):
                if not any(inside((x, y), rectangle) for rectangle in taken):
                    return x, y
        raise Failure(f"{self.label}: the controls cover the whole window")

    def activate(self):
        """Gives the window the keyboard focus, as a first click into it does without a window manager."""
        self.click_at(*self.empty_spot())
        wait_for_focus(self.env, self.window)

    def type_into(self, name, text):
        box = self.box(name)
        self.click(box)
        run("xdotool", "key", "ctrl+a", "type", "--", text, env=self.env)
        wait_until(lambda: self.text(box) == text, f"{self.label}: {name} did not show the typed {text!r}")

    def calculate(self, capital, rate, days):
        """Types the calculation into its boxes and clicks Berechnen, as a user with a mouse does."""
        for name, text in (("Kapital", capital), ("Zinssatz", rate), ("Tage", days)):
            self.type_into(name, text)
            step(f"{self.label}: typed {text} into {name}")
        self.click(self.button("Berechnen"))
        step(f"{self.label}: clicked Berechnen")

    def set_clipboard(self, text):
        # xclip stays to serve the clipboard until someone else owns it; it must not hold our stdout.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10, check=True,
                       preexec_fn=die_with_parent)

    def read_clipboard(self, expected):
        """The clipboard's text, after waiting up to two seconds for `expected`."""
        return read_clipboard(self.env, expected)

    def paste_into(self, name, text):
        """Pastes `text` as the whole content of the box `name` with ctrl+v, as from another program."""
        box = self.box(name)
        self.set_clipboard(text)
        self.click(box)
        run("xdotool", "key", "ctrl+a", "ctrl+v", env=self.env)
        shown = f"{text[:30]!r}..." if len(text) > 40 else repr(text)
        wait_until(lambda: self.text(box) == text, lambda: f"{self.label}: {name} did not take the pasted {shown} "
                   f"({len(text)} characters; it holds {len(self.text(box))})")

    def copy_from(self, box, expected):
        """Copies the box's text with ctrl+a, ctrl+c, as a user does, and returns the clipboard."""
        self.click(box)
        run("xdotool", "key", "ctrl+a", "ctrl+c", env=self.env)
        return self.read_clipboard(expected)

    def press_enter(self):
        run("xdotool", "key", "Return", env=self.env)

    # The process

    def close_by_frame(self):
        close_by_frame(self.env, self.window)

    def expect_no_locale_warning(self):
        err = self.stderr()
        if err.strip():
            step(f"{self.label}: stderr of zinsberechnung: {err.strip()!r}")
        if "locale" in err.lower():
            raise Failure(f"{self.label}: zinsberechnung warned about the locale: {err.strip()!r}")

    def expect_running(self, after):
        if self.process.poll() is not None:
            raise Failure(f"{self.label}: zinsberechnung ended with {self.process.returncode} after {after}; "
                          f"stderr: {self.stderr().strip()!r}")

    def stop(self):
        if self.process.poll() is None:
            step(f"{self.label}: stopping zinsberechnung (pid {self.process.pid})")
        super().stop()


def main(scenarios, limit_s, settings=None):
    """Runs each scenario(binary, desktop) on one Desktop; the test's exit code.

    The program's path is the one argument; `limit_s` bounds the whole run on top of every bounded wait."""
    def checks(arguments, work_dir):
        binary = executable(arguments[0])
        desktop = Desktop(work_dir, settings(work_dir) if settings else None)
        try:
            for scenario in scenarios:
                scenario(binary, desktop)
        finally:
            desktop.close()
    return run_checks(checks, "PATH-TO-ZINSBERECHNUNG", limit_s=limit_s, work_dir_prefix="zins-window-", say=step)
