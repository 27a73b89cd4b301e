"""A private session bus with the accessibility bus on it, as a desktop session has."""

import os
import subprocess

from tests.support.processes import die_with_parent, start_announcing


def start_accessibility_bus(env, work_dir):
    """Starts a private session bus and the accessibility bus on it, as a desktop session has, and
    sets DBUS_SESSION_BUS_ADDRESS in `env`; returns the processes to stop, the launcher first.

    Programs started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in `env` then show their controls to
    AT-SPI clients (screen readers, and pyatspi) that use the same `env`."""
    session, address = start_announcing(["dbus-daemon", "--session", "--nofork", "--print-address={fd}"],
                                         "dbus-daemon", env, os.path.join(work_dir, "dbus.log"))
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    with open(os.path.join(work_dir, "at-spi-bus.log"), "wb") as log:
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=log, preexec_fn=die_with_parent)
    return [launcher, session]
