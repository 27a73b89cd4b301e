#!/usr/bin/python3
"""Builds the source and the binary Debian package with dpkg-buildpackage, as the README does, from a copy of the
sources; checks what the binary package declares and holds and what the source package holds, has lintian check
both, unpacks the binary package into a staging root (never onto this machine), checks the hardening of the
unpacked program, its manual page and changelog, and starts the program in its own Xvfb server until its window
shows.

Usage: debian_package_test.py SOURCE-DIR PROJECT-VERSION
"""

import glob
import gzip
import json
import os
import re
import select
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support import names
from tests.support.names import APP_ID, TITLE
from tests.support.processes import clean_env, die_with_parent, run, stop
from tests.support.runner import Failure, require_tools, run_checks, skip_for_missing
from tests.support.x11 import close_by_frame, start_xvfb, wait_for_window

PACKAGE = names.PROGRAM
REQUIRED_DEPENDS = {"libqt6widgets6", "libc6", "fonts-liberation", "fonts-dejavu-core", "qt6-translations-l10n"}
REQUIRED_RECOMMENDS = {"qt6-wayland"}
MANUAL_PAGE = f"usr/{names.MANUAL_PAGE}"
# The version has no Debian revision, so the package is native and lintian looks for this name.
CHANGELOG = f"usr/{names.CHANGELOG}"
# The package installs into /usr what cmake --install puts under its prefix.
EXPECTED_FILES = {f"usr/{name}" for name in names.INSTALLED_FILES}
TOOLS = {  # command -> Debian package that provides it
    "dpkg-buildpackage": "dpkg-dev",
    "dpkg-checkbuilddeps": "dpkg-dev",
    "dh": "debhelper",
    "dpkg-deb": "dpkg",
    "dpkg-shlibdeps": "dpkg-dev",
    "dpkg-parsechangelog": "dpkg-dev",
    "lintian": "lintian",
    "hardening-check": "devscripts",
    "man": "man-db",
    "lexgrog": "man-db",
    "file": "file",
    "appstreamcli": "appstream",
    "Xvfb": "xvfb",
    "xdotool": "xdotool",
    "xdpyinfo": "x11-utils",
}
# Everything the test waits for is bounded; this bounds the whole run on top of that.
OVERALL_LIMIT_S = 560
BUILD_LIMIT_S = 400
# What a source package must not carry from a developer's folder.
NOT_SOURCES = re.compile(r"(^|/)(\.git|build(-[^/]*)?|obj-[^/]*|__pycache__)(/|$)")


def copy_sources(source_dir, copy):
    """The files of a git checkout that git would commit (tracked, or new and not ignored), so that build folders
    and the parent folder, where dpkg-buildpackage writes, stay as they are; elsewhere all but build folders."""
    if os.path.exists(os.path.join(source_dir, ".git")):
        require_tools({"git": "git"})
        # A checkout of another user's, as root tests one, is git's "dubious ownership" unless named safe.
        listed = run("git", "-c", f"safe.directory={os.path.abspath(source_dir)}", "-C", source_dir, "ls-files", "-z",
                     "--cached", "--others", "--exclude-standard")
        names = [name for name in listed.split("\0") if name and os.path.lexists(os.path.join(source_dir, name))]
    else:
        names = [os.path.relpath(os.path.join(folder, name), source_dir)
                 for folder, _, files in os.walk(source_dir) for name in files]
        names = [name for name in names if not NOT_SOURCES.search(name)]
    for name in names:
        os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
        shutil.copy2(os.path.join(source_dir, name), os.path.join(copy, name), follow_symlinks=False)


def build_package(source_dir, work_dir, version):
    """dpkg-buildpackage -us -uc in a copy of the sources; returns the .deb, the .changes, the source tarball, the
    build folder and the architecture. The package's own tests are left to the build that runs this test."""
    copy = os.path.join(work_dir, "out", PACKAGE)
    copy_sources(source_dir, copy)
    # Build-Depends that are not installed keep the test from running, as a missing tool does.
    unmet = subprocess.run(["dpkg-checkbuilddeps", "-Pnocheck"], cwd=copy, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30, preexec_fn=die_with_parent)
    if unmet.returncode != 0:
        said = unmet.stderr.decode(errors="replace")
        skip_for_missing([f"the Build-Depends {said.split('Unmet build dependencies:', 1)[-1].strip()}"])
    env = dict(os.environ, DEB_BUILD_OPTIONS=f"nocheck parallel={os.cpu_count() or 1}", LC_ALL="C.UTF-8")
    log_path = os.path.join(work_dir, "dpkg-buildpackage.log")
    with open(log_path, "wb") as log:
        try:
            result = subprocess.run(["dpkg-buildpackage", "-us", "-uc", "-Pnocheck"], cwd=copy, env=env,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                    timeout=BUILD_LIMIT_S, preexec_fn=die_with_parent)
        except subprocess.TimeoutExpired:
            raise Failure(f"dpkg-buildpackage did not finish within {BUILD_LIMIT_S} s") from None
    if result.returncode != 0:
        with open(log_path, "rb") as log:
            tail = log.read().decode(errors="replace").splitlines()[-40:]
        raise Failure(f"dpkg-buildpackage exited with {result.returncode}; its log ends:\n" + "\n".join(tail))
    out_dir = os.path.dirname(copy)
    made = sorted(os.path.basename(path) for path in glob.glob(os.path.join(out_dir, "*.deb")))
    architecture = run("dpkg", "--print-architecture").strip()
    expected = f"{PACKAGE}_{version}_{architecture}.deb"
    # debhelper moves the debugging symbols into a package of their own, for Debian's debug archive.
    if made != sorted([expected, f"{PACKAGE}-dbgsym_{version}_{architecture}.deb"]):
        raise Failure(f"dpkg-buildpackage made {made}, expected {expected!r} (the name the README gives) and its "
                      f"-dbgsym package")
    deb = os.path.join(out_dir, expected)
    print(f"ok: dpkg-buildpackage made {expected}, {os.path.getsize(deb)} bytes")
    return (deb, os.path.join(out_dir, f"{PACKAGE}_{version}_{architecture}.changes"),
            os.path.join(out_dir, f"{PACKAGE}_{version}.tar.xz"), os.path.join(copy, "build", "debian"),
            architecture)


def check_source(tarball):
    """The native source package holds the sources and nothing of a developer's folder."""
    members = run("tar", "-tJf", tarball).splitlines()
    stray = sorted({member for member in members if NOT_SOURCES.search(member.split("/", 1)[-1])})
    if stray:
        raise Failure(f"the source package holds what is not a source: {stray[:10]}")
    if f"{PACKAGE}/debian/control" not in members:
        raise Failure(f"the source package has no {PACKAGE}/debian/control: {members[:10]}")
    print(f"ok: the source package holds {len(members)} entries, none of a build folder or of git")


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


def check_lintian(changes):
    """Debian's own package checker on the source and the binary package: no errors, no warnings, none of the
    unwanted notes. Its other notes at the info level are printed."""
    result = subprocess.run(["lintian", "--display-info", "--fail-on", "error,warning", changes],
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


def expected_files():
    """The files of the package; where AppStream is 1.0, lintian's override for its missing-homepage failure too."""
    said = run("appstreamcli", "--version")
    return EXPECTED_FILES | (set() if re.search(r"version: 0\.", said) else {f"usr/share/lintian/overrides/{PACKAGE}"})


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
    expected = expected_files()
    if files != expected:
        wrong.append(f"missing {sorted(expected - files)}, unexpected {sorted(files - expected)}")
    if wrong:
        raise Failure("package contents: " + "; ".join(wrong))
    print(f"ok: the package holds the {len(files)} expected files, owned by root")


# hardening-check's lines that must read "yes". Its stack-clash line looks for probes that a program with small
# stack frames need not contain; its control-flow line looks for the GNU property note that marks a program as
# built for Intel's CET, which the linker drops when a start-up object lacks it, as Debian 12's do.
REQUIRED_HARDENING = ("Position Independent Executable", "Stack protected", "Fortify Source functions",
                      "Read-only relocations", "Immediate binding")


def check_hardening(binary, build_dir):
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
    print(f"ok: hardening-check: {', '.join(REQUIRED_HARDENING)}: yes; "
          + "; ".join(f"{name}: {value}" for name, value in lines.items() if name not in REQUIRED_HARDENING))


# The manual page's examples of numbers as a terminal shows them, the euro sign's place marked by {euro}. Where
# the terminal has no euro sign, groff would print EUR for it, and the examples of numbers would read like the
# currency code EUR, which is not one.
MANUAL_EXAMPLES = ("1.234,56 {euro}", "{euro} 1.000", "5 % {euro}", "100 EUR")
EURO_SIGNS = {"C.UTF-8": "€", "C": "<Euro>"}


def check_manual_page(root):
    """The page parses without a warning from man, its NAME line is one that apropos can index, it names the
    environment that the program reads, and its examples read the same in a UTF-8 and in the C locale."""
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
    codes = {}
    for locale, euro in EURO_SIGNS.items():
        words = " ".join(run("man", "-l", page, env=dict(env, LC_ALL=locale)).split())
        absent = [example.format(euro=euro) for example in MANUAL_EXAMPLES if example.format(euro=euro) not in words]
        if absent:
            raise Failure(f"under LC_ALL={locale} the manual page does not show {absent}")
        codes[locale] = len(re.findall(r"\bEUR\b", words))
    if len(set(codes.values())) != 1:
        raise Failure(f"the manual page shows EUR as often as {codes} in these locales: one of them prints it for "
                      f"the euro sign")
    print(f"ok: under LC_ALL=C the manual page shows the euro sign as {EURO_SIGNS['C']}, not as EUR")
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

    def wait_for(self, expected, seconds=15):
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
    env = clean_env(keep=("QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME"),
                    LANG="de_DE.UTF-8", XDG_RUNTIME_DIR=runtime_dir)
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


def checks(arguments, work_dir):
    source_dir, version = arguments
    require_tools(TOOLS, xlib=True)
    deb, changes, tarball, build_dir, architecture = build_package(source_dir, work_dir, version)
    check_source(tarball)
    check_control(deb, version, architecture)
    check_contents(deb)
    check_lintian(changes)
    root = unpack(deb, work_dir)
    check_hardening(os.path.join(root, "usr/bin", PACKAGE), build_dir)
    check_manual_page(root)
    check_changelog(root, version)
    check_unpacked_program_shows_window(root, work_dir)


if __name__ == "__main__":
    sys.exit(run_checks(checks, "SOURCE-DIR PROJECT-VERSION", argument_counts=(2,), limit_s=OVERALL_LIMIT_S,
                        work_dir_prefix="zins-deb-"))
