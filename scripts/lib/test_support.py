"""What the Python tests share: what the program is called and installs, their failure and their
main() with its exit codes, the tools they need (and skipping without them), a bound on the whole
run, an environment free of the caller's session, the care of the processes they start, a private
Xvfb server, weston, an accessibility bus and the program's window on them.

Imported by the tests in window/, bench/, packaging/ and scripts/, and by scripts/screenshot.py and
bench/startup.py.
"""

import ctypes
import importlib.util
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time


class Failure(Exception):
    """What a test raises for anything that makes it fail; the message says what."""


STARTED = time.monotonic()


def step(message):
    """Prints a line of the test's progress, with the seconds since it started."""
    print(f"[{time.monotonic() - STARTED:6.2f}s] {message}", flush=True)


# What the program shows and installs, as desktops and packages know it.
PROGRAM = "zinsberechnung"
TITLE = "Zinsberechnung"
APP_ID = "org.zinsberechnung.Zinsberechnung"
MANUAL_PAGE = f"share/man/man1/{PROGRAM}.1.gz"
CHANGELOG = f"share/doc/{PROGRAM}/changelog.gz"
# Relative to the installation prefix.
INSTALLED_FILES = {
    f"bin/{PROGRAM}",
    f"share/applications/{APP_ID}.desktop",
    f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    f"share/icons/hicolor/48x48/apps/{APP_ID}.png",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/doc/{PROGRAM}/copyright",
    CHANGELOG,
    MANUAL_PAGE,
}


def client_size():
    """The window's client area, (width, height), as window/form_layout.h gives it to the program."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "window", "form_layout.h")
    with open(path, encoding="utf-8") as header:
        found = re.search(r"kClientSize\{(\d+), (\d+)\}", header.read())
    if found is None:
        raise Failure(f"{path} gives no kClientSize")
    return int(found[1]), int(found[2])


# What a desktop session or the caller's own settings would leak into a test, besides LC_*: each decides
# where the program shows and how it looks, or which locale it reads.
SESSION_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE",
                     "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "LANGUAGE")


def clean_env(base=None, keep=(), also_drop=(), drop_prefixes=("LC_",), **settings):
    """`base` (this process's environment by default) without SESSION_VARIABLES but those in `keep`, without
    `also_drop` and the variables that start with one of `drop_prefixes`; then `settings` on top."""
    base = os.environ if base is None else base
    dropped = (set(SESSION_VARIABLES) - set(keep)) | set(also_drop)
    env = {key: value for key, value in base.items()
           if key not in dropped and not key.startswith(tuple(drop_prefixes))}
    env.update(settings)
    return env


# The exit code of a test that could not run, which the tests' CTest registrations give as SKIP_RETURN_CODE.
SKIP_RETURN_CODE = 77


def require_tools(tools, xlib=False, modules=None, files=None):
    """Ends the test as skipped when a command of `tools`, a Python module of `modules` or a file of `files` is
    missing (each maps to the Debian package that brings it; `xlib` asks for the module Xlib): it names what to
    install and exits with SKIP_RETURN_CODE, which also runs the test's own cleanup. Under CI=true, where every
    tool is meant to be installed, a missing one fails the test instead."""
    modules = {**({"Xlib": "python3-xlib"} if xlib else {}), **(modules or {})}
    missing = [f"{tool} (Debian package {package})" for tool, package in tools.items() if shutil.which(tool) is None]
    missing += [f"the Python module {module} (Debian package {package})" for module, package in modules.items()
                if importlib.util.find_spec(module) is None]
    missing += [f"{path} (Debian package {package})" for path, package in (files or {}).items()
                if not os.path.exists(path)]
    if missing:
        skip_for_missing(missing)


def skip_for_missing(missing):
    """Ends the test as skipped, naming what is `missing`, with SKIP_RETURN_CODE; under CI=true fails it instead."""
    if os.environ.get("CI", "").lower() in ("true", "1", "yes"):
        raise Failure(f"missing, and under CI=true every test must run: {', '.join(missing)}")
    print(f"SKIPPED: missing {', '.join(missing)}", flush=True)
    sys.exit(SKIP_RETURN_CODE)


def limit_run(seconds):
    """Turns SIGTERM, SIGINT and, after the given seconds, SIGALRM into a Failure, so the test's
    cleanup runs however it is stopped. signal.alarm(0) lifts the limit."""
    def on_signal(number, _frame):
        raise Failure(f"stopped by signal {number}")

    def on_alarm(_number, _frame):
        raise Failure(f"the test did not finish within {seconds} s")

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(seconds)


def run_checks(checks, usage, argument_counts=(1,), limit_s=None, work_dir_prefix=None, keep_on_failure=False,
               say=print):
    """A test's main(): returns its exit code, 0 when `checks(arguments, work_dir)` passes, 1 when it raises
    Failure, 2 for a wrong number of arguments (`usage` names them); a missing tool exits as require_tools says.

    `limit_s` bounds the whole run; `work_dir_prefix` asks for a temporary folder, removed at the end unless
    the test failed and `keep_on_failure` keeps its logs; `say` prints PASSED or FAILED."""
    arguments = sys.argv[1:]
    if len(arguments) not in argument_counts:
        print(f"usage: {sys.argv[0]} {usage}", file=sys.stderr)
        return 2
    if limit_s is not None:
        limit_run(limit_s)
    work_dir = tempfile.mkdtemp(prefix=work_dir_prefix) if work_dir_prefix else None
    passed = False
    try:
        checks(arguments, work_dir)
        say("PASSED")
        passed = True
        return 0
    except Failure as failure:
        say(f"FAILED: {failure}")
        return 1
    finally:
        if limit_s is not None:
            signal.alarm(0)
        if work_dir is not None:
            if passed or not keep_on_failure:
                shutil.rmtree(work_dir, ignore_errors=True)
            else:
                say(f"screenshots and logs kept in {work_dir}")


def executable(path):
    """The absolute path of the program under test; fails unless it can be run."""
    path = os.path.abspath(path)
    if not os.access(path, os.X_OK):
        raise Failure(f"{path} is not an executable file")
    return path


def die_with_parent():
    """For preexec_fn: the child gets SIGKILL if the test is killed outright (as CTest does on its timeout)."""
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def run(*args, env=None, timeout=30, check=True):
    """Runs a command that ends by itself; returns its stdout."""
    try:
        result = subprocess.run(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=timeout, preexec_fn=die_with_parent)
    except subprocess.TimeoutExpired:
        raise Failure(f"{' '.join(args)} did not finish within {timeout} s") from None
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(args)} exited with {result.returncode}: "
                      f"{(result.stderr or result.stdout).decode(errors='replace').strip()}")
    return result.stdout.decode(errors="replace")


def stop(process):
    """Ends a process that may still run: politely first, then for sure."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)


def ending(code):
    """How a process ended, from its return code, in words."""
    if code < 0:
        return f"was killed by {signal.Signals(-code).name}"
    return f"exited with {code}"


class ProgramRun:
    """One run of the program under test, its standard error kept in a file of `work_dir`."""

    def __init__(self, binary, env, work_dir, label):
        self.label = label
        self.stderr_path = os.path.join(work_dir, f"stderr-{label}.txt")
        with open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=err, preexec_fn=die_with_parent)
        step(f"{label}: started zinsberechnung, pid {self.process.pid}")

    def stderr(self):
        with open(self.stderr_path, "rb") as err:
            return err.read().decode(errors="replace")

    def said(self):
        """What a failure quotes of the program's output."""
        return f"stderr: {self.stderr().strip()!r}"

    def still_running_details(self):
        """What a failure tells about a program that did not end in time."""
        return self.said()

    def expect_exit_code_0(self, how):
        try:
            code = self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.label}: zinsberechnung is still running 5 s after {how}; "
                          f"{self.still_running_details()}") from None
        if code != 0:
            raise Failure(f"{self.label}: zinsberechnung {ending(code)} after {how}, expected to exit with 0; "
                          f"{self.said()}")
        step(f"{self.label}: exited with 0 after {how}")

    def stop(self):
        stop(self.process)


def _read_line(fd, process, seconds, what):
    """Reads one line that `process` writes to the pipe `fd`, waiting at most `seconds`."""
    text, deadline = b"", time.monotonic() + seconds
    while not text.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or process.poll() is not None:
            break
        if select.select([fd], [], [], min(remaining, 0.1))[0]:
            chunk = os.read(fd, 256)
            if not chunk:
                break
            text += chunk
    if not text.endswith(b"\n"):
        raise Failure(f"{what} did not say where it listens within {seconds} s")
    return text.decode().strip()


def _start_announcing(args, what, env, log_path, seconds=10):
    """Starts a server that writes its address to a file descriptor (given as "{fd}" in `args`)
    once it accepts clients; returns (process, address)."""
    reading, writing = os.pipe()
    try:
        with open(log_path, "wb") as log:
            process = subprocess.Popen([arg.replace("{fd}", str(writing)) for arg in args], env=env,
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=(writing,),
                                       preexec_fn=die_with_parent)
        os.close(writing)
        writing = None
        try:
            return process, _read_line(reading, process, seconds, what)
        except Failure:
            stop(process)
            with open(log_path, "rb") as log:
                said = " | ".join(line.strip() for line in log.read().decode(errors="replace").splitlines()
                                  if line.strip())
            raise Failure(f"{what} did not start; it said: {said or 'nothing'}") from None
    finally:
        os.close(reading)
        if writing is not None:
            os.close(writing)


def start_xvfb(env, work_dir):
    """Starts a private Xvfb server on a display number it picks itself; returns (process, display).

    -displayfd lets the server take the first free number and say which, once it accepts clients,
    so tests running side by side never race for one."""
    # -noreset: without it the server rebuilds its keymap whenever its last client leaves.
    xvfb, number = _start_announcing(
        ["Xvfb", "-displayfd", "{fd}", "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        "Xvfb", env, os.path.join(work_dir, "xvfb.log"))
    return xvfb, f":{number}"


def start_accessibility_bus(env, work_dir):
    """Starts a private session bus and the accessibility bus on it, as a desktop session has, and
    sets DBUS_SESSION_BUS_ADDRESS in `env`; returns the processes to stop, the launcher first.

    Programs started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in `env` then show their controls to
    AT-SPI clients (screen readers, and pyatspi) that use the same `env`."""
    session, address = _start_announcing(["dbus-daemon", "--session", "--nofork", "--print-address={fd}"],
                                         "dbus-daemon", env, os.path.join(work_dir, "dbus.log"))
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    with open(os.path.join(work_dir, "at-spi-bus.log"), "wb") as log:
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=log, preexec_fn=die_with_parent)
    return [launcher, session]


def wait_for_window(process, env, title, exit_details=lambda: "", seconds=15):
    """Waits until `process` shows a visible window titled `title`; returns its id for xdotool.
    `exit_details` adds to the failure should the process end first."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise Failure(f"the program exited with {process.returncode} before showing a window{exit_details()}")
        for window in run("xdotool", "search", "--onlyvisible", "--pid", str(process.pid), env=env,
                          check=False).split():
            if run("xdotool", "getwindowname", window, env=env, check=False).strip() == title:
                return window
        time.sleep(0.05)
    raise Failure(f"no visible window titled {title!r} appeared within {seconds} s")


def window_geometry(env, window):
    """The X window's place and size on the screen: (left, top, width, height)."""
    fields = dict(line.split("=", 1) for line in run("xdotool", "getwindowgeometry", "--shell", window, env=env).split())
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def wait_for_focus(env, window, seconds=3):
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


# qt6ct's dark colour scheme, whose text colour is near white.
DARK_SCHEME = "/usr/share/qt6ct/colors/darker.conf"


def dark_scheme_settings(work_dir):
    """A private qt6ct configuration in `work_dir` that selects the dark scheme, and the environment that reads it."""
    require_tools({"qt6ct": "qt6ct"}, files={DARK_SCHEME: "qt6ct"})
    config_home = os.path.join(work_dir, "config")
    os.makedirs(os.path.join(config_home, "qt6ct"))
    with open(os.path.join(config_home, "qt6ct", "qt6ct.conf"), "w", encoding="utf-8") as conf:
        conf.write(f"[Appearance]\ncolor_scheme_path={DARK_SCHEME}\ncustom_palette=true\n")
    return {"XDG_CONFIG_HOME": config_home, "QT_QPA_PLATFORMTHEME": "qt6ct"}


def type_calculation(env, capital, rate, days):
    """Types a calculation from the window's starting focus and presses Berechnen, by keyboard only: the
    focus starts on Ende, Tab reaches Kapital, Zinssatz, Tage and Berechnen in turn, Space presses it."""
    for text in (capital, rate, days):
        run("xdotool", "key", "Tab", "ctrl+a", env=env)
        run("xdotool", "type", "--", text, env=env)  # type takes all that follows as its text
    run("xdotool", "key", "Tab", "space", env=env)


def read_clipboard(env, expected, seconds=2):
    """The X clipboard's text, polled until it is `expected` or `seconds` have passed."""
    deadline = time.monotonic() + seconds
    text = None
    while time.monotonic() < deadline:
        text = run("xclip", "-selection", "clipboard", "-o", env=env, timeout=3, check=False)
        if text == expected:
            break
        time.sleep(0.05)
    return text
