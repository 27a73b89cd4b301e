"""The MSI installer under wine: it installs per machine into Program Files with a Start-menu entry,
the installed program calculates, and the uninstall leaves none of its files, its Start-menu entry
or its entry among the installed programs.

Usage: python3 -m tests.windows.installer_test PATH-TO-ZINSBERECHNUNG.MSI PATH-TO-ZINSBERECHNUNG.EXE
(the exe the MSI is to install, byte for byte)
"""

import filecmp
import fnmatch
import os
import sys

from tests.support.names import PROGRAM, TITLE
from tests.support.runner import Failure, require_tools, run_checks, step
from tests.windows.wine import WinePrefix
from tests.windows.wine_window import TOOLS, WineWindow

UNINSTALL_KEY = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall"
# The Start menu's programs for all users, and the user's own: for a package for all users (ALLUSERS=1)
# Windows puts the entry into the first, wine 10 into the second.
START_MENUS = (os.path.join("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs"),
               os.path.join("users", "*", "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs"))
INSTALLER_CACHE = os.path.join("windows", "Installer")
INSTALL_TIMEOUT_S = 180


def files_under(folder):
    """Every file and folder below `folder`, relative to it."""
    found = set()
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def uninstall_entries(prefix):
    """The lines of the registry's list of installed programs that name the program."""
    listing = prefix.wait_for(["reg", "query", UNINSTALL_KEY, "/s"], "reg-query", expect=None).output()
    return [line.strip() for line in listing.splitlines() if TITLE.lower() in line.lower()]


def checks(arguments, work_dir):
    msi, exe = (os.path.abspath(argument) for argument in arguments)
    for path in (msi, exe):
        if not os.path.isfile(path):
            raise Failure(f"{path} is no file")
    require_tools({**TOOLS, "msiexec": "wine"}, xlib=True)
    prefix = WinePrefix(work_dir)
    try:
        drive_c = prefix.drive_c()
        before = files_under(drive_c)
        if uninstall_entries(prefix):
            raise Failure(f"a fresh prefix lists the program as installed: {uninstall_entries(prefix)}")

        prefix.wait_for(["msiexec", "/i", prefix.windows_path(msi), "/qn"], "install", timeout=INSTALL_TIMEOUT_S)
        added = sorted(files_under(drive_c) - before)
        step(f"msiexec /i added {len(added)} files and folders")
        installed = [path for path in added if path.startswith("Program Files" + os.sep)
                     and os.path.basename(path).lower() == f"{PROGRAM}.exe"]
        if len(installed) != 1:
            raise Failure(f"expected one {PROGRAM}.exe under Program Files, found {installed}; added: {added}")
        installed_exe = os.path.join(drive_c, installed[0])
        if not filecmp.cmp(installed_exe, exe, shallow=False):
            raise Failure(f"the installed {installed[0]} differs from {exe}")
        shortcuts = [path for path in added if path.endswith(".lnk")
                     and any(fnmatch.fnmatch(os.path.dirname(path), menu) for menu in START_MENUS)]
        if not shortcuts:
            raise Failure(f"the install made no Start-menu entry; added: {added}")
        # Under HKEY_LOCAL_MACHINE: installed for all users.
        entries = uninstall_entries(prefix)
        if not entries:
            raise Failure(f"the install left no entry among the installed programs for all users ({UNINSTALL_KEY})")
        step(f"installed {installed[0]}, the same bytes as {os.path.basename(exe)}; Start menu: {shortcuts}; "
             f"installed programs: {entries}")

        program = WineWindow(prefix, installed_exe, "installed")
        try:
            program.activate()
            program.calculate("1000", "5", "90")
            program.expect_text("txtZinsen", "12,50 €")
            program.close_by_frame()
            program.expect_exit_code_0("closing by the frame")
        finally:
            program.stop()

        prefix.wait_for(["msiexec", "/x", prefix.windows_path(msi), "/qn"], "uninstall", timeout=INSTALL_TIMEOUT_S)
        # Windows Installer's own cache folder, which every Windows has, may stay, but nothing in it.
        left = sorted(path for path in files_under(drive_c) - before
                      if not (path == INSTALLER_CACHE and not os.listdir(os.path.join(drive_c, path))))
        if left:
            raise Failure(f"the uninstall left {left}")
        if uninstall_entries(prefix):
            raise Failure(f"the uninstall left the program among the installed programs: {uninstall_entries(prefix)}")
        step("msiexec /x removed every file, the Start-menu entry and the entry among the installed programs")
    finally:
        prefix.close()


if __name__ == "__main__":
    sys.exit(run_checks(checks, "PATH-TO-ZINSBERECHNUNG.MSI PATH-TO-ZINSBERECHNUNG.EXE", argument_counts=(2,),
                        limit_s=420, work_dir_prefix="zins-wine-msi-", keep_on_failure=True, say=step))
