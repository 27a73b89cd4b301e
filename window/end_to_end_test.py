#!/usr/bin/python3
"""End-to-end test: drives the real zinsberechnung in its own Xvfb server as a user would.

Usage: end_to_end_test.py PATH-TO-ZINSBERECHNUNG
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lib"))
from test_support import (  # noqa: E402
    Failure, close_by_frame, die_with_parent, limit_run, require_tools, run, start_xvfb, stop as stop_process,
    wait_for_window)

# Control geometry in the window's client area: (left, top, width, height).
TXT_KAPITAL = (200, 56, 169, 25)
TXT_ZINSSATZ = (200, 88, 169, 25)
TXT_TAGE = (200, 120, 169, 25)
CMD_BERECHNEN = (200, 168, 169, 25)
TXT_ZINSEN = (200, 208, 169, 25)
EMPTY_SPOT = (100, 300)  # no control there, so a click only activates the window
CLIENT_SIZE = (489, 325)
TITLE = "Zinsberechnung"
EXPECTED_INTEREST = "125,00 €"

# Everything the test waits for is bounded; this bounds the whole run on top of that.
OVERALL_LIMIT_S = 120

TOOLS = {  # command -> Debian package that provides it
    "Xvfb": "xvfb",
    "xdotool": "xdotool",
    "xclip": "xclip",
    "xdpyinfo": "x11-utils",
}

STARTED = time.monotonic()


def step(message):
    print(f"[{time.monotonic() - STARTED:6.2f}s] {message}", flush=True)


def stop(process, name):
    if process is not None and process.poll() is None:
        step(f"stopping {name} (pid {process.pid})")
    stop_process(process)


class Program:
    """One run of zinsberechnung with its window."""

    def __init__(self, binary, env, work_dir, label):
        self.env = env
        self.label = label
        self.stderr_path = os.path.join(work_dir, f"stderr-{label}.txt")
        with open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=err, preexec_fn=die_with_parent)
        step(f"{label}: started zinsberechnung, pid {self.process.pid}")
        self.window = wait_for_window(self.process, env, TITLE,
                                      exit_details=lambda: f"; stderr: {self.stderr()!r}")
        geometry = dict(line.split("=", 1) for line in
                        run("xdotool", "getwindowgeometry", "--shell", self.window, env=env).split())
        self.left, self.top = int(geometry["X"]), int(geometry["Y"])
        size = (int(geometry["WIDTH"]), int(geometry["HEIGHT"]))
        step(f"{label}: window {self.window} at ({self.left},{self.top}), size {size[0]}x{size[1]}")
        if size != CLIENT_SIZE:
            raise Failure(f"client area is {size[0]}x{size[1]}, expected {CLIENT_SIZE[0]}x{CLIENT_SIZE[1]}")

    def diagnosis(self):
        """Tells whether the window is still shown and what the process waits in, for a failure message."""
        from Xlib import display, error
        try:
            connection = display.Display(self.env["DISPLAY"])
            try:
                mapped = connection.create_resource_object("window", int(self.window)).get_attributes().map_state
                shown = "the window is still shown" if mapped else "the window is hidden"
            finally:
                connection.close()
        except error.XError:
            shown = "the window is gone"
        except Exception as problem:  # the diagnosis must not hide the failure it explains
            shown = f"the window could not be looked at ({problem})"
        waits = []
        for task in sorted(os.listdir(f"/proc/{self.process.pid}/task")):
            try:
                with open(f"/proc/{self.process.pid}/task/{task}/wchan") as wchan:
                    waits.append(wchan.read().strip() or "-")
            except OSError:
                pass
        return f"{shown}, its threads wait in {', '.join(waits)}; stderr: {self.stderr().strip()!r}"

    def stderr(self):
        with open(self.stderr_path, "rb") as err:
            return err.read().decode(errors="replace")

    def point(self, control):
        """Screen coordinates of the middle of a control, or of a point given as (x, y)."""
        if len(control) == 2:
            return self.left + control[0], self.top + control[1]
        left, top, width, height = control
        return self.left + left + width // 2, self.top + top + height // 2

    def click(self, control):
        x, y = self.point(control)
        # mousemove --sync would hang when the pointer is already there; a short pause does.
        run("xdotool", "mousemove", str(x), str(y), "sleep", "0.03", "click", "1", env=self.env)

    def wait_until_active(self):
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            if run("xdotool", "getwindowfocus", env=self.env, check=False).strip() == self.window:
                return
            time.sleep(0.02)
        raise Failure("the window did not get the keyboard focus after a click into it")

    def enter(self, control, text):
        self.click(control)
        run("xdotool", "key", "ctrl+a", "type", "--", text, env=self.env)

    def close_by_frame(self):
        close_by_frame(self.env, self.window)

    def expect_exit_code_0(self, how):
        try:
            code = self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure(f"zinsberechnung is still running 5 s after {how}; {self.diagnosis()}") from None
        if code != 0:
            raise Failure(f"zinsberechnung exited with {code} after {how}, expected 0")
        step(f"{self.label}: exited with 0 after {how}")

    def expect_no_locale_warning(self):
        err = self.stderr()
        if err.strip():
            step(f"{self.label}: stderr of zinsberechnung: {err.strip()!r}")
        if "locale" in err.lower():
            raise Failure(f"zinsberechnung warned about the locale: {err.strip()!r}")

    def stop(self):
        stop(self.process, "zinsberechnung")


def read_clipboard(env, expected):
    deadline = time.monotonic() + 2
    text = None
    while time.monotonic() < deadline:
        text = run("xclip", "-selection", "clipboard", "-o", timeout=3, check=False, env=env)
        if text == expected:
            break
        time.sleep(0.05)
    return text


def scenario_calculate_and_close_by_frame(binary, env, work_dir):
    program = Program(binary, env, work_dir, "A")
    try:
        program.click(EMPTY_SPOT)
        program.wait_until_active()
        for control, text, name in ((TXT_KAPITAL, "10000", "txtKapital"), (TXT_ZINSSATZ, "5", "txtZinssatz"),
                                    (TXT_TAGE, "90", "txtTage")):
            program.enter(control, text)
            step(f"A: typed {text} into {name}")
        program.click(CMD_BERECHNEN)
        step("A: clicked cmdBerechnen")
        program.click(TXT_ZINSEN)
        run("xdotool", "key", "ctrl+a", "ctrl+c", env=env)
        step("A: copied txtZinsen to the clipboard")
        result = read_clipboard(env, EXPECTED_INTEREST)
        if result != EXPECTED_INTEREST:
            raise Failure(f"txtZinsen shows {result!r}, expected {EXPECTED_INTEREST!r}")
        step(f"A: txtZinsen shows {result!r}")
        program.close_by_frame()
        step("A: sent WM_DELETE_WINDOW")
        program.expect_exit_code_0("closing by the frame")
        program.expect_no_locale_warning()
    finally:
        program.stop()


def scenario_space_at_start_ends(binary, env, work_dir):
    program = Program(binary, env, work_dir, "B")
    try:
        # Without a window manager nothing activates a new window; a click on empty space does.
        program.click(EMPTY_SPOT)
        program.wait_until_active()
        step("B: window is active")
        run("xdotool", "key", "space", env=env)
        step("B: pressed Space")
        program.expect_exit_code_0("Space right after start")
        program.expect_no_locale_warning()
    finally:
        program.stop()


def main():
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} PATH-TO-ZINSBERECHNUNG", file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    limit_run(OVERALL_LIMIT_S)

    work_dir = tempfile.mkdtemp(prefix="zins-e2e-")
    xvfb = None
    try:
        if not os.access(binary, os.X_OK):
            raise Failure(f"{binary} is not an executable file")
        require_tools(TOOLS, xlib=True)
        runtime_dir = os.path.join(work_dir, "runtime")
        os.mkdir(runtime_dir, 0o700)
        env = {key: value for key, value in os.environ.items() if not key.startswith("LC_")}
        env.update(LANG="de_DE.UTF-8", XDG_RUNTIME_DIR=runtime_dir)
        env.pop("LANGUAGE", None)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_QPA_PLATFORM", None)

        xvfb, display = start_xvfb(env, work_dir, on_retry=step)
        env["DISPLAY"] = display
        step(f"Xvfb runs on {display} (pid {xvfb.pid})")

        scenario_calculate_and_close_by_frame(binary, env, work_dir)
        scenario_space_at_start_ends(binary, env, work_dir)
        step("PASSED")
        return 0
    except Failure as failure:
        step(f"FAILED: {failure}")
        return 1
    finally:
        signal.alarm(0)
        stop(xvfb, "Xvfb")
        shutil.rmtree(work_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
