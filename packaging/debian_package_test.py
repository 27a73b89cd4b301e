#!/usr/bin/python3
"""Builds the Debian package, checks what it declares and holds, has lintian check it, unpacks it into a staging
root (never onto this machine), checks the hardening of the unpacked program, its manual page and changelog, and
starts the program in its own Xvfb server until its window shows.

Usage: debian_package_test.py PATH-TO-CPACK BUILD-DIR PROJECT-VERSION
"""

import glob
import gzip
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lib"))
from test_support import (  # noqa: E402
    Failure, close_by_frame, die_with_parent, limit_run, require_tools, run, start_xvfb, stop, wait_for_window)

PACKAGE = "zinsberechnung"
APP_ID = "org.zinsberechnung.Zinsberechnung"
TITLE = "Zinsberechnung"
REQUIRED_DEPENDS = {"libqt6widgets6", "libc6", "fonts-liberation", "fonts-dejavu-core", "qt6-translations-l10n"}
REQUIRED_RECOMMENDS = {"qt6-wayland"}
MANUAL_PAGE = f"usr/share/man/man1/{PACKAGE}.1.gz"
# The version has no Debian revision, so the package is native and lintian looks for this name.
CHANGELOG = f"usr/share/doc/{PACKAGE}/changelog.gz"
EXPECTED_FILES = {
    MANUAL_PAGE,
    CHANGELOG,
    f"usr/bin/{PACKAGE}",
    f"usr/share/applications/{APP_ID}.desktop",
    f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    f"usr/share/icons/hicolor/48x48/apps/{APP_ID}.png",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml",
    f"usr/share/doc/{PACKAGE}/copyright",
}
TOOLS = {  # command -> Debian package that provides it
    "dpkg-deb": "dpkg",
    "dpkg-shlibdeps": "dpkg-dev",
    "dpkg-parsechangelog": "dpkg-dev",
    "lintian": "lintian",
    "hardening-check": "devscripts",
    "man": "man-db",
    "lexgrog": "man-db",
    "file": "file",
    "Xvfb": "xvfb",
    "xdotool": "xdotool",
    "xdpyinfo": "x11-utils",
}
# Everything the test waits for is bounded; this bounds the whole run on top of that.
OVERALL_LIMIT_S = 200


def build_package(cpack, build_dir, out_dir, version):
    # An output folder of its own keeps cpack's staging apart from anything else using the build folder.
    run(cpack, "-G", "DEB", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", out_dir, timeout=120)
    made = sorted(os.path.basename(path) for path in glob.glob(os.path.join(out_dir, "*.deb")))
    architecture = run("dpkg", "--print-architecture").strip()
    expected = f"{PACKAGE}_{version}_{architecture}.deb"
    if made != [expected]:
        raise Failure(f"cpack made {made}, expected [{expected!r}] (the name the README gives)")
    print(f"ok: cpack made {expected}, {os.path.getsize(os.path.join(out_dir, expected))} bytes")
    return os.path.join(out_dir, expected), architecture


def depends_names(depends):
    """Package names in a Depends field, without versions; each alternative counts."""
    return {re.sub(r"\(.*?\)|:\S+", "", alternative).strip()
            for entry in depends.split(",") for alternative in entry.split("|")}


def check_control(deb, version, architecture):
    fields = {name: run("dpkg-deb", "-f", deb, name).strip()
              for name in ("Package", "Version", "Architecture", "Maintainer", "Section", "Description", "Depends",
                           "Recommends")}
    for name, expected in (("Package", PACKAGE), ("Version", version), ("Architecture", architecture)):
        if fields[name] != expected:
            raise Failure(f"{name} is {fields[name]!r}, expected {expected!r}")
    if not re.fullmatch(r"[^<>]+ <[^@<>\s]+@[^@<>\s]+>", fields["Maintainer"]):
        raise Failure(f"Maintainer {fields['Maintainer']!r} is not 'Name <address>'")
    if not fields["Section"] or not fields["Description"]:
        raise Failure("Section or Description is empty")
    for name, required in (("Depends", REQUIRED_DEPENDS), ("Recommends", REQUIRED_RECOMMENDS)):
        missing = required - depends_names(fields[name])
        if missing:
            raise Failure(f"{name} lacks {sorted(missing)}: {fields[name]!r}")
    print(f"ok: control data names {PACKAGE} {version}; Depends: {fields['Depends']}; "
          f"Recommends: {fields['Recommends']}")


# Notes at the info level that this package has no reason to earn: no BIND_NOW, and the compiler's .comment section.
UNWANTED_NOTES = ("hardening-no-bindnow", "binary-has-unneeded-section")


def check_lintian(deb):
    """Debian's own package checker: no errors, no warnings, none of the unwanted notes. Its other notes at the info
    level are printed."""
    result = subprocess.run(["lintian", "--display-info", "--fail-on", "error,warning", deb],
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120,
                            preexec_fn=die_with_parent)
    said = result.stdout.decode(errors="replace")
    findings = [line for line in said.splitlines()
                if re.match(r"[EWXO]: ", line) or re.match(rf"I: \S+ ({'|'.join(UNWANTED_NOTES)})\b", line)]
    for line in said.splitlines():
        if line.startswith("I: "):
            print(f"    lintian note: {line}")
    if result.returncode != 0 or findings:
        raise Failure(f"lintian exited with {result.returncode} and found: "
                      + ("; ".join(findings) or result.stderr.decode(errors="replace").strip()))
    print("ok: lintian finds no errors, no warnings, no BIND_NOW or .comment note")


def check_contents(deb):
    files, wrong = set(), []
    for line in run("dpkg-deb", "-c", deb).splitlines():
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        path = path.removeprefix("./")
        if owner != "root/root":
            wrong.append(f"{path} belongs to {owner}")
        if mode.startswith("-"):
            files.add(path)
            expected_mode = "-rwxr-xr-x" if path.startswith("usr/bin/") else "-rw-r--r--"
            if mode != expected_mode:
                wrong.append(f"{path} has mode {mode}, expected {expected_mode}")
        elif not mode.startswith("d"):
            wrong.append(f"{path} is neither a file nor a folder")
    if files != EXPECTED_FILES:
        wrong.append(f"missing {sorted(EXPECTED_FILES - files)}, unexpected {sorted(files - EXPECTED_FILES)}")
    if wrong:
        raise Failure("package contents: " + "; ".join(wrong))
    print(f"ok: the package holds the {len(files)} expected files, owned by root")


# hardening-check's lines that must read "yes"; its stack-clash and control-flow lines read "unknown" or "no"
# even for Debian's own programs, as it looks for instructions that a small program need not contain.
REQUIRED_HARDENING = ("Position Independent Executable", "Stack protected", "Fortify Source functions",
                      "Read-only relocations", "Immediate binding")


def build_settings(build_dir):
    settings = {}
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            match = re.match(r"(CMAKE_BUILD_TYPE|ZINS_HARDEN|ZINS_SANITIZE):\w+=(.*)$", line.strip())
            if match:
                settings[match.group(1)] = match.group(2)
    return settings


def check_hardening(binary, build_dir):
    settings = build_settings(build_dir)
    if settings.get("CMAKE_BUILD_TYPE") not in ("Release", "RelWithDebInfo", "MinSizeRel") \
            or settings.get("ZINS_HARDEN") not in ("ON", "TRUE", "1") or settings.get("ZINS_SANITIZE"):
        raise Failure(f"a package is built hardened, from an optimised build without sanitizers; this build has "
                      f"{settings}: configure it with -DCMAKE_BUILD_TYPE=Release")
    said = run("hardening-check", "--verbose", binary, check=False)
    lines = {key.strip(): value.strip() for key, value in
             (line.split(":", 1) for line in said.splitlines()[1:] if ":" in line and not line.startswith("\t"))}
    wrong = [f"{name}: {lines.get(name)}" for name in REQUIRED_HARDENING if not (lines.get(name) or "").startswith("yes")]
    # hardening-check sees only the checked calls; the compile commands show every source fortified.
    unfortified = [entry["file"] for entry in json.load(open(os.path.join(build_dir, "compile_commands.json")))
                   if not re.search(r"(^|\s)-D_FORTIFY_SOURCE=[23](\s|$)", entry["command"])
                   and not entry["file"].endswith("_test.cpp")]
    if unfortified:
        wrong.append(f"compiled without -D_FORTIFY_SOURCE: {unfortified}")
    if wrong:
        raise Failure(f"hardening-check on the packaged program: {'; '.join(wrong)}; it said:\n{said}")
    print(f"ok: hardening-check: {', '.join(REQUIRED_HARDENING)}: yes")


def check_manual_page(root):
    """The page parses without a warning from man, its NAME line is one that apropos can index, and it names the
    environment that the program reads."""
    page = os.path.join(root, MANUAL_PAGE)
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page], env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30,
                            preexec_fn=die_with_parent)
    if result.returncode != 0 or result.stderr.strip():
        raise Failure(f"man --warnings exited with {result.returncode}: {result.stderr.decode(errors='replace')}")
    name_line = run("lexgrog", page, check=False).strip()
    if not re.search(rf'"{PACKAGE} - \S', name_line):
        raise Failure(f"lexgrog does not read a NAME line from the manual page: {name_line}")
    text = run("man", "-l", page, env=env)
    missing = [word for word in ("OPTIONEN", "UMGEBUNG", "ZAHLEN", "LANG", "LC_NUMERIC", "LC_ALL",
                                 "DISPLAY", "WAYLAND_DISPLAY", "1.234,56 €", "5 %") if word not in text]
    if missing:
        raise Failure(f"the manual page does not mention {missing}")
    print(f"ok: man finds no fault in the manual page, lexgrog reads {name_line.split(':', 1)[1].strip()}")


def check_changelog(root, version):
    with gzip.open(os.path.join(root, CHANGELOG), "rb") as changelog:
        text = changelog.read()
    parsed = subprocess.run(["dpkg-parsechangelog", "-l", "-", "-S", "Version"], input=text, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=30)
    newest = parsed.stdout.decode().strip()
    if parsed.returncode != 0 or parsed.stderr.strip() or newest != version:
        raise Failure(f"dpkg-parsechangelog reads the version {newest!r}, expected {version!r}: "
                      f"{parsed.stderr.decode(errors='replace').strip()}")
    print(f"ok: the changelog is in Debian's format; its newest entry is {version}")


def window_class(env, window):
    """The class part of the window's WM_CLASS."""
    from Xlib import Xatom, display
    connection = display.Display(env["DISPLAY"])
    try:
        resource = connection.create_resource_object("window", int(window))
        wm_class = resource.get_full_property(Xatom.WM_CLASS, Xatom.STRING)
        return wm_class.value.split(b"\0")[1].decode() if wm_class else None
    finally:
        connection.close()


class StartupNotification:
    """Listens on the root window for the startup-notification messages that a launcher waits for.

    The desktop entry promises StartupNotify=true: a launcher then shows a busy cursor until the
    program says "remove" for its DESKTOP_STARTUP_ID, so a program that never says it keeps the
    cursor busy."""

    def __init__(self, env):
        from Xlib import X, display
        self.connection = display.Display(env["DISPLAY"])
        self.connection.screen().root.change_attributes(event_mask=X.PropertyChangeMask)
        self.connection.sync()
        self.atoms = {self.connection.intern_atom(name) for name in ("_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO")}

    def wait_for(self, expected, seconds=5):
        """Waits for the message `expected`; messages come in 20-byte pieces up to a NUL."""
        from Xlib import X
        text, deadline = b"", time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.connection.pending_events() == 0:
                select.select([self.connection.fileno()], [], [], 0.05)
                continue
            event = self.connection.next_event()
            if event.type != X.ClientMessage or event.client_type not in self.atoms:
                continue
            text += bytes(event.data[1])
            if b"\0" in text:
                message, text = text.split(b"\0", 1)[0].decode(errors="replace"), b""
                if message == expected:
                    return
        raise Failure(f"the program did not send the startup notification {expected!r} within {seconds} s")

    def close(self):
        self.connection.close()


def startup_wm_class(root):
    with open(os.path.join(root, "usr/share/applications", f"{APP_ID}.desktop"), encoding="utf-8") as entry:
        for line in entry:
            if line.startswith("StartupWMClass="):
                return line.split("=", 1)[1].strip()
    return None


def unpack(deb, work_dir):
    root = os.path.join(work_dir, "root")
    run("dpkg-deb", "-x", deb, root)
    binary = os.path.join(root, "usr/bin", PACKAGE)
    kind = run("file", "--brief", binary)
    if "ELF" not in kind or "not stripped" in kind:
        raise Failure(f"the packaged program should be a stripped ELF file, file says: {kind.strip()}")
    print(f"ok: the packaged program is stripped, {os.path.getsize(binary)} bytes")
    return root


def check_unpacked_program_shows_window(root, work_dir):
    binary = os.path.join(root, "usr/bin", PACKAGE)
    runtime_dir = os.path.join(work_dir, "runtime")
    os.mkdir(runtime_dir, 0o700)
    env = {key: value for key, value in os.environ.items()
           if not key.startswith("LC_") and key not in ("LANGUAGE", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(LANG="de_DE.UTF-8", XDG_RUNTIME_DIR=runtime_dir)
    env["DESKTOP_STARTUP_ID"] = startup_id = f"zinsberechnung-test-{os.getpid()}_TIME0"
    xvfb = program = notification = None
    try:
        xvfb, env["DISPLAY"] = start_xvfb(env, work_dir)
        notification = StartupNotification(env)
        with open(os.path.join(work_dir, "program.log"), "wb") as log:
            program = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                       preexec_fn=die_with_parent)
        window = wait_for_window(program, env, TITLE)
        print(f"ok: the unpacked {binary.removeprefix(root)} shows its window on {env['DISPLAY']}")
        notification.wait_for(f"remove: ID={startup_id}")
        print("ok: it ends the launcher's startup notification")
        class_name = window_class(env, window)
        close_by_frame(env, window)
        try:
            code = program.wait(timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs 5 s after its window was asked to close") from None
        if code != 0:
            raise Failure(f"the program exited with {code} after its window was asked to close")
        print("ok: it ends with 0 when its window is closed")
        # Docks match a window to its menu entry by this class.
        if startup_wm_class(root) != class_name:
            raise Failure(f"the window's WM_CLASS class is {class_name!r}, "
                          f"the desktop entry's StartupWMClass {startup_wm_class(root)!r}")
        print(f"ok: the desktop entry's StartupWMClass is the window's class {class_name!r}")
    finally:
        if notification is not None:
            notification.close()
        stop(program)
        stop(xvfb)


def main():
    if len(sys.argv) != 4:
        print(f"usage: {sys.argv[0]} PATH-TO-CPACK BUILD-DIR PROJECT-VERSION", file=sys.stderr)
        return 2
    cpack, build_dir, version = sys.argv[1:]
    limit_run(OVERALL_LIMIT_S)
    work_dir = tempfile.mkdtemp(prefix="zins-deb-")
    try:
        require_tools(TOOLS, xlib=True)
        deb, architecture = build_package(cpack, build_dir, os.path.join(work_dir, "out"), version)
        check_control(deb, version, architecture)
        check_contents(deb)
        check_lintian(deb)
        root = unpack(deb, work_dir)
        check_hardening(os.path.join(root, "usr/bin", PACKAGE), build_dir)
        check_manual_page(root)
        check_changelog(root, version)
        check_unpacked_program_shows_window(root, work_dir)
        print("PASSED")
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        signal.alarm(0)
        shutil.rmtree(work_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
