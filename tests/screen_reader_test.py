#!/usr/bin/python3
"""What the screen reader Orca says while a user goes through the real zinsberechnung by the keyboard:
the window by its title, each text box by its label, and the result.

Orca runs on the test's own accessibility bus with a speech server whose one voice writes each
utterance into a file instead of sounding it.

Usage: screen_reader_test.py PATH-TO-ZINSBERECHNUNG
"""

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.real_window import Failure, main, Program, run, step, wait_until
from tests.support.processes import die_with_parent, stop
from tests.support.runner import require_tools

TOOLS = {"orca": "orca", "speech-dispatcher": "speech-dispatcher"}
# Orca says a control's name, then its role; the role's word depends on the translations present.
ROLE_WORDS = {"frame": ("frame", "Rahmen"), "text": ("text", "Text")}
EXPECTED_INTEREST = "125,00 €"

SPEECHD_CONF = """DisableAutoSpawn
AudioOutputMethod "libao"
AddModule "writing" "sd_generic" "writing.conf"
DefaultModule writing
DefaultLanguage "de"
"""
# A voice that writes what it is given to say, one line an utterance, into the file {said}. Orca's
# default voice asks for en-us (Orca 43) or, under the C locale, for "c" (Orca 48); without a charset
# for the language the text would arrive in ISO 8859-1.
WRITING_MODULE = """GenericExecuteSynth "echo \\'$DATA\\' >> {said}"
AddVoice "de" "MALE1" "de"
GenericLanguage "de" "de" "utf-8"
GenericLanguage "en-us" "en" "utf-8"
GenericLanguage "c" "c" "utf-8"
"""


class Orca:
    """Orca and a speech server that writes down what it says, in a private home, on the desktop's buses."""

    def __init__(self, desktop):
        require_tools(TOOLS)
        work_dir = desktop.work_dir
        home = os.path.join(work_dir, "home")
        config = os.path.join(home, "speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"))
        with open(os.path.join(home, ".libao"), "w", encoding="utf-8") as libao:
            libao.write("default_driver=null\n")
        with open(os.path.join(config, "speechd.conf"), "w", encoding="utf-8") as conf:
            conf.write(SPEECHD_CONF)
        self.said_path = os.path.join(work_dir, "said.txt")
        with open(os.path.join(config, "modules", "writing.conf"), "w", encoding="utf-8") as conf:
            conf.write(WRITING_MODULE.format(said=self.said_path))
        socket = os.path.join(work_dir, "speechd.sock")
        # GSETTINGS_BACKEND=memory: Orca's settings stay in memory, away from any dconf database.
        env = dict(desktop.env, HOME=home, GSETTINGS_BACKEND="memory", SPEECHD_ADDRESS=f"unix_socket:{socket}")
        self.orca = self.speechd = None
        try:
            speechd_log = os.path.join(work_dir, "speechd.log")
            with open(speechd_log, "wb") as log:
                # LANG must name an installed locale, or speech-dispatcher ends at once; the voice's
                # language is in its configuration.
                self.speechd = subprocess.Popen(
                    ["speech-dispatcher", "--run-single", "--timeout", "0", "--communication-method", "unix_socket",
                     "--socket-path", socket, "--config-dir", config],
                    env=dict(env, LANG="C.UTF-8"), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                    preexec_fn=die_with_parent)
            wait_until(lambda: os.path.exists(socket) or self.speechd.poll() is not None,
                       "speech-dispatcher did not open its socket", seconds=10)
            if self.speechd.poll() is not None:
                raise Failure(f"speech-dispatcher ended with {self.speechd.returncode}: {tail(speechd_log)!r}")
            orca_log = os.path.join(work_dir, "orca.log")
            with open(orca_log, "wb") as log:
                self.orca = subprocess.Popen(["orca"], env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                             preexec_fn=die_with_parent)
            # Orca greets once it listens. It refuses to start beside another Orca of the same user.
            wait_until(lambda: self.utterances() or self.orca.poll() is not None,
                       lambda: f"Orca said nothing after its start: {tail(orca_log)!r}", seconds=20)
            if self.orca.poll() is not None:
                raise Failure(f"Orca ended with {self.orca.returncode} at its start: {tail(orca_log)!r}")
        except BaseException:
            self.stop()
            raise
        step(f"Orca runs and said {self.utterances()}")

    def utterances(self):
        """Everything Orca has said so far, one text per utterance."""
        try:
            with open(self.said_path, encoding="utf-8", errors="replace") as said:
                return [line.strip() for line in said if line.strip()]
        except FileNotFoundError:
            return []

    def expect(self, what, matches, since):
        """Waits until Orca says, after utterance number `since`, something for which `matches` holds."""
        try:
            return wait_until(lambda: next((text for text in self.utterances()[since:] if matches(text)), None),
                              "", seconds=5)
        except Failure:
            raise Failure(f"Orca did not say {what}; it said {self.utterances()[since:]}") from None

    def stop(self):
        # Orca takes its time over SIGTERM, and has nothing to save.
        if self.orca is not None and self.orca.poll() is None:
            self.orca.kill()
        stop(self.orca)
        stop(self.speechd)


def tail(path):
    with open(path, "rb") as log:
        return log.read().decode(errors="replace").strip()[-500:]


def words(text):
    """The words of an utterance, without the punctuation that Orca's versions set differently."""
    return re.findall(r"\w+", text)


def announcement(name, role):
    """Whether an utterance announces a control of that name and role, as "Kapital text." or, with
    a state between, "Zinsen nur lesbar text."; Orca 48 leaves out the full stop."""
    def matches(text):
        said, named = words(text), words(name)
        return len(said) > len(named) and said[:len(named)] == named and said[-1] in ROLE_WORDS[role]
    return matches


def scenario_keyboard_user_hears_names(binary, desktop):
    orca = Orca(desktop)
    program = None
    try:
        program = Program(desktop, binary, "orca")
        since = len(orca.utterances())
        # Without a window manager nothing gives the window the keyboard; a click would let Orca
        # swallow the window's announcement.
        run("xdotool", "windowfocus", program.window, env=program.env)
        orca.expect("the window as a frame named Zinsberechnung", announcement("Zinsberechnung", "frame"), since)
        step("Orca says the window's title and that it is a window")
        # Then the focus, on Ende; a Tab before Orca is done with it goes unannounced.
        orca.expect("the focused button Ende", lambda text: text.startswith("Ende "), since)
        for name, text in (("Kapital", "10000"), ("Zinssatz", "5"), ("Tage", "90")):
            since = len(orca.utterances())
            run("xdotool", "key", "Tab", env=program.env)
            orca.expect(f"the box {name} by its label", announcement(name, "text"), since)
            step(f"Tab: Orca says {name!r}")
            # Tab selected the box's whole text; typing replaces it.
            run("xdotool", "type", "--", text, env=program.env)
        since = len(orca.utterances())
        run("xdotool", "key", "Tab", "space", env=program.env)
        wait_until(lambda: program.button_named("Neu Berechnen"), "Space on Berechnen did not calculate")
        # Orca has to be through with the calculation's events first: were the result box's text
        # events still queued when the focus comes, Orca would take the box as focused already.
        orca.expect("the button's new caption", lambda text: text.startswith("Neu Berechnen "), since)
        time.sleep(0.5)
        since = len(orca.utterances())
        run("xdotool", "key", "Tab", env=program.env)
        orca.expect("the box Zinsen by its label", announcement("Zinsen", "text"), since)
        orca.expect(f"the result {EXPECTED_INTEREST}", lambda text: EXPECTED_INTEREST in text, since)
        step(f"Tab: Orca says 'Zinsen' and {EXPECTED_INTEREST!r}")
    finally:
        if program is not None:
            program.stop()
        orca.stop()


if __name__ == "__main__":
    sys.exit(main([scenario_keyboard_user_hears_names], limit_s=90))
