"""A desktop session as GNOME's and KDE Plasma's start one, for a Wayland compositor nested in a private Xvfb:
one session bus for the compositor, the desktop portal and the program, and the desktop's settings in a
private home."""

import os
import subprocess
import tempfile

from tests.support.processes import die_with_parent, run, start_announcing, stop
from tests.support.runner import Failure, step
from tests.support.x11 import start_xvfb


class Session:
    """A private Xvfb, home and session bus, with XDG_CURRENT_DESKTOP set as the desktop's own session sets it.

    The bus starts what a program asks for by name (xdg-desktop-portal, which Qt's frame asks for the
    title-bar buttons, and dconf for the settings) with the session's environment."""

    def __init__(self, work_dir, desktop, screen=(1024, 768)):
        self.work_dir = work_dir
        self.processes = []
        home = os.path.join(work_dir, "home")
        runtime_dir = tempfile.mkdtemp(prefix="runtime-", dir=work_dir)  # mode 0700, as Wayland wants
        os.makedirs(os.path.join(home, ".config"))
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "USER": os.environ.get("USER", ""),
                    "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_RUNTIME_DIR": runtime_dir,
                    "XDG_CURRENT_DESKTOP": desktop, "LANG": "de_DE.UTF-8"}
        try:
            xvfb, self.env["DISPLAY"] = start_xvfb(self.env, work_dir, screen)
            self.processes.append(xvfb)
            bus, self.env["DBUS_SESSION_BUS_ADDRESS"] = start_announcing(
                ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"], "dbus-daemon", self.env,
                os.path.join(work_dir, "session-bus.log"))
            self.processes.append(bus)
            step(f"{desktop} session: Xvfb on {self.env['DISPLAY']}, a session bus, home {home}")
        except BaseException:
            self.close()
            raise

    def tell_bus(self, **settings):
        """Has the bus start its services with these settings too, as a session does once its compositor runs."""
        run("dbus-update-activation-environment", *(f"{name}={value}" for name, value in settings.items()),
            env=self.env)

    def start(self, args, name, env=None):
        """Starts a process of the session, its output in a log of its own; it is stopped with the session."""
        log_path = os.path.join(self.work_dir, f"{name}.log")
        with open(log_path, "wb") as log:
            process = subprocess.Popen(args, env={**self.env, **(env or {})}, stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=log, preexec_fn=die_with_parent)
        self.processes.append(process)
        return process, log_path

    def close(self):
        for process in reversed(self.processes):
            stop(process)
        self.processes = []


def set_gnome_setting(session, schema, key, value):
    """Writes a GNOME setting as the user's desktop does, and reads it back."""
    run("gsettings", "set", schema, key, value, env=session.env)
    said = run("gsettings", "get", schema, key, env=session.env).strip()
    if said.strip("'") != value:
        raise Failure(f"gsettings kept {schema} {key} as {said}, not {value!r}")

