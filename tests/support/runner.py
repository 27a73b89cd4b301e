"""A test's frame: its failure, its progress lines, its main() with exit codes, skipping for a missing tool,
and a bound on the whole run."""

import importlib.util
import os
import shutil
import signal
import sys
import tempfile
import time

from tests.support.folders import remove_tree


class Failure(Exception):
    """What a test raises for anything that makes it fail; the message says what."""


STARTED = time.monotonic()


def step(message):
    """Prints a line of the test's progress, with the seconds since it started."""
    print(f"[{time.monotonic() - STARTED:6.2f}s] {message}", flush=True)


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
                remove_tree(work_dir)
            else:
                say(f"screenshots and logs kept in {work_dir}")


def executable(path):
    """The absolute path of the program under test; fails unless it can be run."""
    path = os.path.abspath(path)
    if not os.access(path, os.X_OK):
        raise Failure(f"{path} is not an executable file")
    return path


# How long a test waits for something to happen, unless it says otherwise.
WAIT_S = 15.0


def wait_until(condition, what, seconds=WAIT_S, interval=0.02):
    """Polls `condition` every `interval` seconds until it returns a true value, which it returns; fails
    naming `what`, a text or a function that tells it at the time of failing. The bound is generous, here
    and in the other waits of the tests: on a loaded machine (two releases' tests on CI's two cores) a
    window can take many seconds, and a passing run never waits it out."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"{what() if callable(what) else what} within {seconds} s")
        time.sleep(interval)
