#!/usr/bin/python3
"""End-to-end test of the window's one size under KDE Plasma's compositor KWin on Wayland, nested in a private
Xvfb, with XDG_CURRENT_DESKTOP=KDE as a Plasma session sets it.

KWin draws the frame itself and offers no maximise for a window whose minimum and maximum sizes are equal,
but its window menu's More Actions → Fullscreen is there for every window. After it the window must be as
and where it was, the program must have asked for no maximised or full-screen state, and it must run on; then
Alt+F4, KWin's close, ends it with exit code 0.

KWin is tested where the project installs it, on Debian 13; elsewhere the test is skipped.

Usage: kwin_test.py PATH-TO-ZINSBERECHNUNG
"""

import os
import re
import shutil
import sys
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.gnome_session_test import SIZE_REQUESTS, Screen, client_pixels, larger_configures, window_rectangle
from tests.support.processes import run
from tests.support.runner import SKIP_RETURN_CODE, Failure, executable, require_tools, run_checks, step
from tests.support.session import Session
from tests.support.wayland import wayland_clients_env
from tests.wayland_test import Program, program_env, requests_of

SOCKET = "wayland-zins-kwin"
KWIN_SIZE = (1024, 768)
OVERALL_LIMIT_S = 120
TOOLS = {"Xvfb": "xvfb", "xdotool": "xdotool", "dbus-daemon": "dbus", "kwin_wayland": "kwin-wayland",
         "import": "imagemagick", "convert": "imagemagick"}


def release():
    with open("/etc/os-release") as release_file:
        found = re.search(r"^VERSION_CODENAME=(\S+)$", release_file.read(), re.MULTILINE)
    return found[1] if found else ""


def start_kwin(session):
    # The installed kwin_wayland carries a file capability that a sandbox may refuse to run; a copy has
    # none. Its own Qt platform plugin starts only in a program of that name.
    kwin = os.path.join(session.work_dir, "kwin_wayland")
    shutil.copyfile(shutil.which("kwin_wayland"), kwin)
    os.chmod(kwin, 0o755)
    process, log = session.start([kwin, "--x11-display", session.env["DISPLAY"], "--socket", SOCKET,
                                  "--width", str(KWIN_SIZE[0]), "--height", str(KWIN_SIZE[1]), "--no-lockscreen"],
                                 "kwin")
    return wayland_clients_env(process, "KWin", session.env["XDG_RUNTIME_DIR"], SOCKET, log, 60)


def checks(arguments, work_dir):
    binary = executable(arguments[0])
    if shutil.which("kwin_wayland") is None and release() == "bookworm":
        print("SKIPPED: KWin's Wayland session is tested on Debian 13, where the tests install it", flush=True)
        sys.exit(SKIP_RETURN_CODE)
    require_tools(TOOLS)
    session = Session(work_dir, "KDE", screen=(KWIN_SIZE[0] + 256, KWIN_SIZE[1] + 132))
    program = None
    try:
        clients_env = start_kwin(session)
        session.tell_bus(XDG_CURRENT_DESKTOP="KDE", **clients_env)
        step(f"KWin runs nested on {session.env['DISPLAY']}")
        env = program_env(session.env, WAYLAND_DEBUG="1", XDG_CURRENT_DESKTOP="KDE", HOME=session.env["HOME"],
                          XDG_CONFIG_HOME=session.env["XDG_CONFIG_HOME"], **clients_env)
        program = Program(binary, env, work_dir, "KWin")
        screen = Screen(session.env, work_dir, relative_pointer=False, size=KWIN_SIZE)
        before = screen.settled("start")
        deadline = time.monotonic() + 60
        while (rectangle := window_rectangle(before)) is None:
            if time.monotonic() > deadline:
                raise Failure("KWin showed no window within 60 s")
            before = screen.settled("start")
        left, top, width, height = rectangle
        screen.click((left + 40, top + height - 30))  # the form's empty lower left: activates the window
        before = screen.settled("start")
        step(f"KWin: the window with its frame covers {rectangle}")

        # The window menu, then More Actions (its key M) and Fullscreen (its key F).
        run("xdotool", "key", "alt+F3", "sleep", "1", "key", "m", "sleep", "1", "key", "f", env=session.env)
        time.sleep(2)
        log = program.stderr()
        if not larger_configures(log, rectangle):
            # KWin's own scripting does what the menu entry does, for a KWin that took no keys from xdotool.
            script = os.path.join(work_dir, "fullscreen.js")
            with open(script, "w") as file:
                file.write("workspace.activeWindow.fullScreen = true;\n")
            run("dbus-send", "--session", "--dest=org.kde.KWin", "--print-reply", "/Scripting",
                "org.kde.kwin.Scripting.loadScript", f"string:{script}", "string:fullscreen", env=session.env)
            run("dbus-send", "--session", "--dest=org.kde.KWin", "--print-reply", "/Scripting",
                "org.kde.kwin.Scripting.start", env=session.env)
            step("KWin: its window menu took no keys here; asked for full screen through KWin's scripting instead")
            time.sleep(2)
            log = program.stderr()
            if not larger_configures(log, rectangle):
                raise Failure("KWin offered the window no full-screen size, so the test tried nothing")
        step(f"KWin: offered the window {larger_configures(log, rectangle)}")

        after = screen.settled("after-fullscreen")
        now = window_rectangle(after)
        wrong = []
        if program.process.poll() is not None:
            wrong.append(f"zinsberechnung ended: {program.said()}")
        if now != rectangle:
            wrong.append(f"the window moved or changed its size from {rectangle} to {now} (see {after.path})")
        elif client_pixels(after, now) != client_pixels(before, rectangle):
            wrong.append(f"the window looks different (see {after.path} against {before.path})")
        for request in SIZE_REQUESTS:
            if asked := requests_of(log, request):
                wrong.append(f"the program asked {request} {len(asked)} time(s)")
        if wrong:
            raise Failure("KWin: after Fullscreen, " + "; ".join(wrong))
        step(f"KWin: after Fullscreen the window is as and where it was; the program asked to leave full screen "
             f"{len(requests_of(log, 'unset_fullscreen'))} time(s)")
        run("xdotool", "key", "alt+F4", env=session.env)
        program.expect_exit_code_0("Alt+F4")
    finally:
        if program is not None:
            program.stop()
        session.close()


if __name__ == "__main__":
    sys.exit(run_checks(checks, "PATH-TO-ZINSBERECHNUNG", limit_s=OVERALL_LIMIT_S, work_dir_prefix="zins-kwin-",
                        keep_on_failure=True, say=step))
