"""The MSI installer: its summary information is German; and under wine it installs per machine into
Program Files with a Start-menu entry, and the installed program calculates; an MSI of a newer
version upgrades it, leaving one entry among the installed programs, with the new version and the
new exe; the older MSI is then refused and changes nothing; and the uninstall leaves none of its
files, its Start-menu entry or its entry among the installed programs.

Usage: python3 -m tests.windows.installer_test MSI EXE NEWER-MSI NEWER-EXE
(each exe the one its MSI is to install, byte for byte)
"""

import filecmp
import fnmatch
import os
import re
import subprocess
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
# What msiexec ends a refused downgrade with: 1603, "a fatal error during installation", which wine
# passes on as a Unix exit code, modulo 256. Another code (1638: another version of the same product
# is installed) means the refusal came from elsewhere.
REFUSED_CODES = (1603, 1603 % 256)
SUMMARY_TEMPLATE = "x64;1031"
WIXL_ENGLISH_COMMENTS = "This installer database contains"


def files_under(folder):
    """Every file and folder below `folder`, relative to it."""
    found = set()
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def uninstall_entries(prefix):
    """{key: version} of the registry's list of installed programs, for each entry named like the program."""
    listing = prefix.wait_for(["reg", "query", UNINSTALL_KEY, "/s"], "reg-query", expect=None).output()
    entries, key = {}, None
    for line in listing.splitlines():
        if line.startswith("HKEY_"):
            key, values = line.strip(), {}
            entries[key] = values
        elif key is not None and line.strip():
            # "    NAME    REG_SZ    VALUE"
            fields = re.split(r"\s{2,}", line.strip(), maxsplit=2)
            if len(fields) == 3:
                values[fields[0]] = fields[2]
    return {key: values.get("DisplayVersion") for key, values in entries.items()
            if values.get("DisplayName", "").lower() == TITLE.lower()}


def msi_version(msi):
    """The ProductVersion in the MSI's Property table, which Windows Installer compares."""
    result = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True,
                            stdin=subprocess.DEVNULL, timeout=60)
    for line in result.stdout.splitlines():
        name, _, value = line.partition("\t")
        if name == "ProductVersion":
            return value.strip()
    raise Failure(f"msiinfo found no ProductVersion in {msi}: {result.stdout.strip()[-500:]} {result.stderr.strip()}")


def check_german_summary(msi):
    """The summary information, which Explorer's properties of the MSI show, says German: its template
    names language 1031, and its comments are not wixl's English default."""
    result = subprocess.run(["msiinfo", "suminfo", msi], capture_output=True, text=True, stdin=subprocess.DEVNULL,
                            timeout=60)
    summary = dict(line.split(": ", 1) for line in result.stdout.splitlines() if ": " in line)
    if summary.get("Template") != SUMMARY_TEMPLATE:
        raise Failure(f"the summary information of {os.path.basename(msi)} has the template "
                      f"{summary.get('Template')!r}, expected {SUMMARY_TEMPLATE!r} (x64, German); "
                      f"msiinfo said {result.stdout.strip()} {result.stderr.strip()}")
    comments = summary.get("Comments", "")
    if comments.startswith(WIXL_ENGLISH_COMMENTS):
        raise Failure(f"the summary information of {os.path.basename(msi)} has wixl's English comments {comments!r}")
    step(f"{os.path.basename(msi)}: summary information with the template {SUMMARY_TEMPLATE}, comments "
         f"{comments or 'none'!r}")


def installed_exe(drive_c, added):
    """The one zinsberechnung.exe under Program Files among the paths `added`."""
    installed = [path for path in added if path.startswith("Program Files" + os.sep)
                 and os.path.basename(path).lower() == f"{PROGRAM}.exe"]
    if len(installed) != 1:
        raise Failure(f"expected one {PROGRAM}.exe under Program Files, found {installed}; added: {added}")
    return os.path.join(drive_c, installed[0])


def expect_same(installed, exe, when):
    if not filecmp.cmp(installed, exe, shallow=False):
        raise Failure(f"{when}, the installed {installed} differs from {exe}")


def install(prefix, msi, label, expect=0):
    return prefix.wait_for(["msiexec", "/i", prefix.windows_path(msi), "/qn"], label, timeout=INSTALL_TIMEOUT_S,
                           expect=expect)


def one_entry(prefix, version, when):
    entries = uninstall_entries(prefix)
    if list(entries.values()) != [version]:
        raise Failure(f"{when}, the installed programs for all users ({UNINSTALL_KEY}) list {entries or 'none'}, "
                      f"expected one entry at version {version}")
    return entries


def checks(arguments, work_dir):
    msi, exe, newer_msi, newer_exe = (os.path.abspath(argument) for argument in arguments)
    for path in (msi, exe, newer_msi, newer_exe):
        if not os.path.isfile(path):
            raise Failure(f"{path} is no file")
    require_tools({**TOOLS, "msiexec": "wine", "msiinfo": "msitools"}, xlib=True)
    version, newer_version = (msi_version(path) for path in (msi, newer_msi))
    for path in (msi, newer_msi):
        check_german_summary(path)
    prefix = WinePrefix(work_dir)
    try:
        drive_c = prefix.drive_c()
        before = files_under(drive_c)
        if uninstall_entries(prefix):
            raise Failure(f"a fresh prefix lists the program as installed: {uninstall_entries(prefix)}")

        install(prefix, msi, "install")
        added = sorted(files_under(drive_c) - before)
        step(f"msiexec /i added {len(added)} files and folders")
        program_path = installed_exe(drive_c, added)
        expect_same(program_path, exe, "after the install")
        shortcuts = [path for path in added if path.endswith(".lnk")
                     and any(fnmatch.fnmatch(os.path.dirname(path), menu) for menu in START_MENUS)]
        if not shortcuts:
            raise Failure(f"the install made no Start-menu entry; added: {added}")
        # Under HKEY_LOCAL_MACHINE: installed for all users.
        entries = one_entry(prefix, version, "after the install")
        step(f"installed {os.path.relpath(program_path, drive_c)}, the same bytes as {os.path.basename(exe)}; "
             f"Start menu: {shortcuts}; installed programs: {entries}")

        program = WineWindow(prefix, program_path, "installed")
        try:
            program.activate()
            program.calculate("1000", "5", "90")
            program.expect_text("txtZinsen", "12,50 €")
            program.close_by_frame()
            program.expect_exit_code_0("closing by the frame")
        finally:
            program.stop()

        install(prefix, newer_msi, "upgrade")
        expect_same(installed_exe(drive_c, sorted(files_under(drive_c) - before)), newer_exe, "after the upgrade")
        entries = one_entry(prefix, newer_version, f"after the upgrade from {version} to {newer_version}")
        step(f"the MSI of {newer_version} upgraded {version}: the new exe in place, installed programs: {entries}")

        refused = install(prefix, msi, "downgrade", expect=None)
        if refused.poll() not in REFUSED_CODES:
            raise Failure(f"the MSI of {version} over {newer_version} exited with {refused.poll()}, expected "
                          f"{REFUSED_CODES} (refused by the newer version's downgrade rule)")
        expect_same(installed_exe(drive_c, sorted(files_under(drive_c) - before)), newer_exe, "after the downgrade")
        one_entry(prefix, newer_version, "after the refused downgrade")
        step(f"the MSI of {version} was refused over {newer_version} (exit code {refused.poll()}), which stays")

        prefix.wait_for(["msiexec", "/x", prefix.windows_path(newer_msi), "/qn"], "uninstall",
                        timeout=INSTALL_TIMEOUT_S)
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
    sys.exit(run_checks(checks, "MSI EXE NEWER-MSI NEWER-EXE", argument_counts=(4,),
                        limit_s=420, work_dir_prefix="zins-wine-msi-", keep_on_failure=True, say=step))
