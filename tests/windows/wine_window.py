"""The Windows program's window under wine, driven through the X server as a user would.

Wine shows Windows' windows as X windows, but the controls inside a Qt window are not windows of
their own and nothing reaches them from outside (wine gives AT-SPI nothing), so the tests click
where the design places each control, type with xdotool and read what the program
copies to the clipboard, which wine hands on to the X clipboard.
"""

import subprocess
import time

from tests.support.names import TITLE, client_size
from tests.support.processes import run
from tests.support import runner
from tests.support.runner import Failure, step
from tests.support.x11 import close_by_frame, read_clipboard, window_geometry

# Where the design puts the controls the tests use, in the client area at 100 %: (left, top, width,
# height). Scaled, the window scales them all alike.
CONTROLS = {
    "txtKapital": (200, 56, 169, 25),
    "txtZinssatz": (200, 88, 169, 25),
    "txtTage": (200, 120, 169, 25),
    "cmdBerechnen": (200, 168, 169, 25),
    "txtZinsen": (200, 208, 169, 25),
    "cmdEnde": (368, 264, 113, 41),
}
# The labels, likewise.
LABELS = {
    "lblUeberschrift": (16, 8, 217, 33),
    "lblKapital": (16, 56, 145, 25),
    "lblZinssatz": (16, 96, 145, 25),
    "lblTage": (16, 128, 145, 25),
    "lblZinsen": (16, 208, 145, 25),
}
# A point of the client area outside every control: a click there only activates the window.
EMPTY_SPOT = (8, 316)
TOOLS = {"xdotool": "xdotool", "xclip": "xclip"}  # command -> Debian package


def wait_until(condition, what, seconds=runner.WAIT_S):
    """As tests.support.runner's, polling less often: each poll here asks the X server through xdotool."""
    return runner.wait_until(condition, what, seconds, interval=0.05)


class WineWindow:
    """One run of the program (or of another window with its title) in a WinePrefix, once its window shows."""

    def __init__(self, prefix, program, label, title=TITLE, show_timeout_s=30, env=None):
        self.prefix = prefix
        self.env = prefix.env
        self.label = label
        self.title = title
        self.process = prefix.start([program], label, env=env)
        try:
            self.window = wait_until(self._main_window, lambda: f"{label}: no window titled {title!r} showed "
                                     f"({self._ending()})", seconds=show_timeout_s)
        except BaseException:
            self.process.kill()
            raise
        left, top, width, height = window_geometry(self.env, self.window)
        # 1 at 100 %, 1.5 at 150 %: what Windows' scaling made of the design's size.
        self.scale = width / client_size()[0]
        step(f"{label}: window {self.window} shows, at {(left, top, width, height)}")

    def _ending(self):
        code = self.process.poll()
        said = self.process.errors().strip()[-800:]
        return f"still running; stderr {said!r}" if code is None else f"it exited with {code}; stderr {said!r}"

    def top_levels(self):
        """The program's visible X windows with their names: [(id, name)]."""
        if self.process.poll() is not None:
            raise Failure(f"{self.label}: the program ended with {self.process.poll()}; "
                          f"stderr {self.process.errors().strip()[-800:]!r}")
        windows = run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), env=self.env,
                      check=False).split()
        return [(window, run("xdotool", "getwindowname", window, env=self.env, check=False).strip())
                for window in windows]

    def _main_window(self):
        named = [window for window, name in self.top_levels() if name == self.title]
        return named[0] if len(named) == 1 else None

    # Where things are

    def origin(self):
        left, top, _, _ = window_geometry(self.env, self.window)
        return left, top

    def at(self, x, y):
        """A point of the client area, in the design's pixels, on the screen."""
        left, top = self.origin()
        return left + round(x * self.scale), top + round(y * self.scale)

    def center(self, name):
        left, top, width, height = CONTROLS[name]
        return self.at(left + width / 2, top + height / 2)

    # What a user does

    def click_at(self, point, button=1):
        # mousemove --sync would hang when the pointer is already there; a short pause does.
        run("xdotool", "mousemove", str(point[0]), str(point[1]), "sleep", "0.1", "click", str(button), env=self.env)

    def click(self, name, button=1):
        self.click_at(self.center(name), button)

    def activate(self):
        """Makes the window the active one, as a first click into it does. Without a window manager
        the X server sends the keys to the window under the pointer, where the click leaves it, and
        wine activates the window it was clicked in."""
        self.click_at(self.at(*EMPTY_SPOT))
        time.sleep(0.2)

    def keys(self, *keys):
        run("xdotool", "key", "--delay", "40", *keys, env=self.env)

    def type(self, text):
        run("xdotool", "type", "--delay", "40", "--", text, env=self.env)

    def set_clipboard(self, text):
        """Puts `text` on the X clipboard, whose owner xclip then stays until another takes it."""
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10, check=True)

    def clipboard(self):
        """The X clipboard's text now."""
        return run("xclip", "-selection", "clipboard", "-o", env=self.env, timeout=3, check=False)

    def read_clipboard(self, expected, seconds=15):
        """The X clipboard's text, after waiting up to `seconds` for `expected`."""
        return read_clipboard(self.env, expected, seconds=seconds)

    def type_into(self, name, text):
        self.click(name)
        self.keys("ctrl+a")
        self.type(text)

    def calculate(self, capital, rate, days):
        """Types the calculation into its boxes and clicks Berechnen, as a user with a mouse does."""
        for name, text in (("txtKapital", capital), ("txtZinssatz", rate), ("txtTage", days)):
            self.type_into(name, text)
        self.click("cmdBerechnen")
        step(f"{self.label}: typed {capital} / {rate} / {days} and clicked Berechnen")

    def copy_from(self, name, expected):
        """The clipboard after selecting all of the box `name` and copying it, as a user does; waits
        a while for `expected`."""
        self.set_clipboard("(nothing copied)")
        self.click(name)
        self.keys("ctrl+a", "ctrl+c")
        return self.read_clipboard(expected)

    def expect_text(self, name, expected):
        shown = self.copy_from(name, expected)
        if shown != expected:
            raise Failure(f"{self.label}: {name} holds {shown!r}, expected {expected!r}")
        step(f"{self.label}: {name} holds {shown!r}")

    def close_by_frame(self):
        close_by_frame(self.env, self.window)

    def expect_exit_code_0(self, how, seconds=10):
        code = self.process.wait(seconds)
        if code != 0:
            raise Failure(f"{self.label}: the program exited with {code} after {how}, expected 0; "
                          f"stderr {self.process.errors().strip()[-800:]!r}")
        step(f"{self.label}: exited with 0 after {how}")

    def stop(self):
        self.process.kill()
