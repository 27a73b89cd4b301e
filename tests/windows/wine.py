"""Windows programs under wine, for the tests and benchmarks of the Windows build.

Each WinePrefix is a private wine prefix with its own wineserver, on a private Xvfb server, so
nothing of the caller's own wine, display or settings takes part. In that prefix only, Arial is
installed as Windows has it (Liberation Sans under Arial's names, tests/windows/arial.py), Windows'
dialog fonts are replaced by DejaVu Sans, and the regional settings are German, as a German
Windows user has them, or changed as a user changes them; so is the scaling, for a test that asks.
Every wine run has a time-out: a program that misses a plugin waits for ever on a message box.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from tests.support.processes import clean_env, stop
from tests.support.runner import Failure, require_tools, step
from tests.support.x11 import start_xvfb
from tests.windows import arial

TOOLS = {  # command -> Debian package that provides it
    "wine": "wine",
    "wineserver": "wine",
    "Xvfb": "xvfb",
    "localedef": "libc-bin",
}
# wine takes the Windows locale from the Unix one, and setlocale() needs it compiled;
# localedef compiles it from these sources into the prefix's own folder.
LOCALE_SOURCES = "/usr/share/i18n/locales"
LOCALE_FILES = {f"{LOCALE_SOURCES}/de_DE": "locales"}

GERMAN = "de_DE.UTF-8"
INTERNATIONAL_KEY = r"HKEY_CURRENT_USER\Control Panel\International"
# What a German Windows has under INTERNATIONAL_KEY; a test changes single values of it.
GERMAN_INTERNATIONAL = {"LocaleName": "de-DE", "Locale": "00000407", "sDecimal": ",", "sThousand": ".",
                        "sNegativeSign": "-"}

FONT_REPLACEMENTS_KEY = r"HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements"
# Qt's default font for the buttons is the dialog font, which Windows has and wine has not: without
# these, GDI draws it in a serif font. (The program's own, Arial, is installed: DirectWrite reads no
# replacements.)
FONT_REPLACEMENTS = {
    "Helvetica": "Liberation Sans",
    "MS Shell Dlg": "DejaVu Sans",
    "MS Shell Dlg 2": "DejaVu Sans",
    "Segoe UI": "DejaVu Sans",
    "Tahoma": "DejaVu Sans",
}

# Windows' scaling, as its settings set it: 96 dots per inch are 100 %, 144 are 150 %.
DESKTOP_KEY = r"HKEY_CURRENT_USER\Control Panel\Desktop"
DEFAULT_DPI = 96

BOOT_TIMEOUT_S = 180
RUN_TIMEOUT_S = 120
# How long the wineserver outlives its last program: long enough to carry one run's programs, one
# after another, without a new start; short enough to end by itself should the test be killed.
SERVER_PERSISTENCE_S = 30


def reg_file(keys):
    """The text of a .reg file setting `keys`: {key: {value name: string or int (a DWORD)}}."""
    def quoted(text):
        return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'

    def data(value):
        return f"dword:{value:08x}" if isinstance(value, int) else quoted(value)
    lines = ["Windows Registry Editor Version 5.00", ""]
    for key, values in keys.items():
        lines.append(f"[{key}]")
        lines += [f"{quoted(name)}={data(value)}" for name, value in values.items()]
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def visible_window_names(env):
    """The names of the visible windows on env's display, for a failure to show what waits there."""
    if shutil.which("xdotool") is None:
        return []
    try:
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=env, capture_output=True,
                             timeout=5).stdout.split()
        return [subprocess.run(["xdotool", "getwindowname", window], env=env, capture_output=True,
                               timeout=5).stdout.decode(errors="replace").strip() for window in ids]
    except subprocess.TimeoutExpired:
        return []


class WineProcess:
    """A Windows program started under wine; its output goes to files of the prefix's work folder."""

    def __init__(self, prefix, args, label, cwd=None, env=None):
        self.prefix = prefix
        self.label = label
        self.args = [str(arg) for arg in args]
        self.stdout_path = os.path.join(prefix.work_dir, f"{label}.stdout")
        self.stderr_path = os.path.join(prefix.work_dir, f"{label}.stderr")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            # Its own process group, so a time-out ends wine's helper processes with it.
            self.process = subprocess.Popen(["wine", *self.args], env={**prefix.env, **(env or {})}, cwd=cwd,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=err, start_new_session=True)
        self.pid = self.process.pid

    def output(self):
        with open(self.stdout_path, "rb") as out:
            return out.read().decode(errors="replace")

    def errors(self):
        with open(self.stderr_path, "rb") as err:
            return err.read().decode(errors="replace")

    def poll(self):
        return self.process.poll()

    def wait(self, timeout):
        """The exit code; fails after `timeout` seconds, naming the windows that wait on the screen."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            windows = visible_window_names(self.prefix.env)
            self.kill()
            raise Failure(f"{self.label}: {' '.join(self.args)} did not end within {timeout} s under wine; "
                          f"visible windows: {windows or 'none'}; stderr: {self.errors().strip()[-1500:]!r}") from None

    def kill(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=10)


class WinePrefix:
    """A private wine prefix in `work_dir`, booted, on its own Xvfb; close() ends all of it.

    `unix_locale` is what wine derives the Windows locale from; `international` is written over the
    defaults wine gives that locale under INTERNATIONAL_KEY, as a user's changes in Windows' settings."""

    def __init__(self, work_dir, unix_locale=GERMAN, international=None):
        require_tools(TOOLS, files={**LOCALE_FILES, **arial.FONT_FILES}, modules=arial.MODULES)
        self.work_dir = work_dir
        self.path = os.path.join(work_dir, "prefix")
        self.processes = []
        home = os.path.join(work_dir, "home")
        locales = os.path.join(work_dir, "locales")
        os.makedirs(home, exist_ok=True)
        os.makedirs(locales, exist_ok=True)
        self._compile_locale(unix_locale, locales)
        self.env = clean_env(
            HOME=home, WINEPREFIX=self.path, WINEARCH="win64",
            # -all: wine's own notes, and the wrapper's hint about a missing 32-bit wine, stay out of the output.
            WINEDEBUG="-all",
            # No offers to download Mono and Gecko, which would wait in a dialog.
            WINEDLLOVERRIDES="mscoree,mshtml=",
            LANG=unix_locale, LOCPATH=locales)
        try:
            self.xvfb, self.env["DISPLAY"] = start_xvfb(self.env, work_dir)
            self.processes.append(self.xvfb)
            started = time.monotonic()
            self.wait_for(["wineboot", "--init"], "boot", timeout=BOOT_TIMEOUT_S)
            # The boot's wineserver is gone once the prefix is written; the next one stays between runs.
            self.wineserver("-w", timeout=BOOT_TIMEOUT_S)
            self.wineserver(f"-p{SERVER_PERSISTENCE_S}")
            fonts = arial.install_arial(self.drive_c("windows", "Fonts"))
            self.set_registry({FONT_REPLACEMENTS_KEY: FONT_REPLACEMENTS, arial.FONTS_KEY: fonts,
                               INTERNATIONAL_KEY: {**GERMAN_INTERNATIONAL, **(international or {})}})
            step(f"wine prefix {self.path} booted in {time.monotonic() - started:.1f} s on {self.env['DISPLAY']}")
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _compile_locale(name, folder):
        language, _, charset = name.partition(".")
        result = subprocess.run(["localedef", "-i", language, "-f", charset or "UTF-8", os.path.join(folder, name)],
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        # localedef exits with 1 for mere warnings; the compiled folder tells.
        if not os.path.exists(os.path.join(folder, name, "LC_NUMERIC")):
            raise Failure(f"localedef could not compile {name}: {result.stderr.decode(errors='replace').strip()}")

    def wineserver(self, *args, timeout=30):
        try:
            subprocess.run(["wineserver", *args], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=timeout, check=True)
        except subprocess.TimeoutExpired:
            raise Failure(f"wineserver {' '.join(args)} did not finish within {timeout} s") from None
        except subprocess.CalledProcessError as error:
            raise Failure(f"wineserver {' '.join(args)} exited with {error.returncode}") from None

    def start(self, args, label, cwd=None, env=None):
        """Starts a program under wine (a Windows path, a Unix path or a built-in such as msiexec);
        `env` adds to or changes the prefix's environment for this program alone."""
        process = WineProcess(self, args, label, cwd=cwd, env=env)
        self.processes.append(process)
        return process

    def wait_for(self, args, label, timeout=RUN_TIMEOUT_S, expect=0, cwd=None, env=None):
        """Runs a program under wine to its end; returns the process, which must have exited with `expect`."""
        process = self.start(args, label, cwd=cwd, env=env)
        code = process.wait(timeout)
        if expect is not None and code != expect:
            raise Failure(f"{label}: {' '.join(process.args)} exited with {code} under wine, expected {expect}; "
                          f"stdout: {process.output().strip()[-1500:]!r}; stderr: {process.errors().strip()[-1500:]!r}")
        return process

    def set_registry(self, keys):
        """Sets values, {key: {value name: string or int}}, with one start of wine's regedit."""
        fd, path = tempfile.mkstemp(suffix=".reg", dir=self.work_dir)
        with os.fdopen(fd, "w", encoding="utf-16") as file:
            file.write(reg_file(keys))
        self.wait_for(["regedit", "/S", self.windows_path(path)], "regedit")

    def set_dpi(self, dpi):
        """Windows' scaling for the programs started from now on, as dots per inch (96: 100 %). As on
        Windows, whose sign-out it takes: the wineserver keeps the scaling it started with, so it is
        ended (with no program of the prefix running) and started anew."""
        self.set_registry({DESKTOP_KEY: {"LogPixels": dpi}})
        self.wineserver("-k")
        self.wineserver("-w")
        self.wineserver(f"-p{SERVER_PERSISTENCE_S}")

    def windows_path(self, unix_path):
        """The path wine shows Windows programs for a Unix path: through drive Z:, the Unix root."""
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    def drive_c(self, *parts):
        """The Unix path of a path under C:, such as drive_c("Program Files")."""
        return os.path.join(self.path, "drive_c", *parts)

    def close(self):
        """Ends every program of the prefix, its wineserver and the X server."""
        for process in self.processes:
            if isinstance(process, WineProcess):
                process.kill()
        try:
            if os.path.isdir(self.path):
                self.wineserver("-k", timeout=30)
        except Failure:
            pass
        try:
            self.wineserver("-w", timeout=30)
        except Failure:
            pass
        for process in self.processes:
            if not isinstance(process, WineProcess):
                stop(process)
        self.processes = []
