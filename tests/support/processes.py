"""The processes a test starts: a clean environment for them, running and stopping them, one run of the
program, and servers that say where they listen."""

import ctypes
import os
import select
import signal
import subprocess
import time

from tests.support.runner import Failure, step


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


def read_line(fd, process, seconds, what):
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


def start_announcing(args, what, env, log_path, seconds=10):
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
            return process, read_line(reading, process, seconds, what)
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
