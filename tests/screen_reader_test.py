#!/usr/bin/python3
"""What the screen reader Orca says while a user goes through the real zinsberechnung by the keyboard:
the window by its title, each text box by its label, the result as Space on Berechnen computes it,
nothing of a result on the reset, and the overflow's warning.

Orca runs on the test's own accessibility bus with a speech server whose one voice writes each
utterance into a file instead of sounding it.

Usage: screen_reader_test.py PATH-TO-ZINSBERECHNUNG
"""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.real_window import Failure, main, Program, pyatspi, role, run, step, wait_until
from tests.support.processes import die_with_parent, stop
from tests.support.runner import require_tools

TOOLS = {"orca": "orca", "speech-dispatcher": "speech-dispatcher"}
# Orca says a control's name, then its role; the role's word depends on the translations present.
ROLE_WORDS = {"frame": ("frame", "Rahmen"), "text": ("text", "Text")}
EXPECTED_INTEREST = "12,50 €"
# What the window has Orca say when Berechnen computes: Orca 48 (Qt 6.8) says it as it is, Orca 43
# (Qt 6.4) after the word for a notification.
EXPECTED_ANNOUNCEMENT = f"Zinsen: {EXPECTED_INTEREST}"
# Any announcement of a result, whatever its amount.
ANY_RESULT = re.compile(r"Zinsen: \S.*€")
OVERFLOW_WARNING = "Überlauf"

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
            return wait_until(lambda: next((text for text in self.utterances()[since:] if matches(text)), None), "")
        except Failure:
            raise Failure(f"Orca did not say {what}; it said {self.utterances()[since:]}") from None

    def said_since(self, since, matches):
        """The utterances after number `since` for which `matches` holds."""
        return [text for text in self.utterances()[since:] if matches(text)]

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


def focused(accessible):
    accessible.clear_cache()
    return accessible.getState().contains(pyatspi().STATE_FOCUSED)


def warnings_shown(program):
    """The message boxes the window shows, or None while they change."""
    from gi.repository import GLib  # pyatspi's own bindings
    try:
        return [window for window in program.application if window is not None and role(window) == "alert"]
    except GLib.GError:  # one went while being looked at
        return None


def push_button_in(accessible):
    """The first push button among the accessible's descendants, or None."""
    for child in accessible:
        if child is None:
            continue
        if role(child) == "push button":
            return child
        found = push_button_in(child)
        if found is not None:
            return found
    return None


def press_and_hear(orca, program, key, what, matches):
    """Presses `key` and waits until Orca says what `matches`; returns the utterance number before the key."""
    since = len(orca.utterances())
    run("xdotool", "key", key, env=program.env)
    orca.expect(what, matches, since)
    return since


def tab_and_type(orca, program, inputs):
    """Tabs into each box of `inputs` (name, text), waiting for Orca to name it, and types the text."""
    for name, text in inputs:
        press_and_hear(orca, program, "Tab", f"the box {name} by its label", announcement(name, "text"))
        step(f"Tab: Orca says {name!r}")
        # Tab selected the box's whole text; typing replaces it.
        run("xdotool", "type", "--", text, env=program.env)


def scenario_keyboard_user(binary, desktop):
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
        hears_names_and_result(orca, program)
        hears_nothing_of_a_result_on_reset(orca, program)
        hears_the_overflow_warning(orca, program)
    finally:
        if program is not None:
            program.stop()
        orca.stop()


def hears_names_and_result(orca, program):
    """From Ende: the boxes by their labels, then Space on Berechnen says the result, once, and the
    focus stays on the button."""
    tab_and_type(orca, program, (("Kapital", "1000"), ("Zinssatz", "5"), ("Tage", "90")))
    press_and_hear(orca, program, "Tab", "the button Berechnen", lambda text: text.startswith("Berechnen "))
    # Orca says the announcement after the result box's own events, which it would otherwise still
    # hold when the next key moves the focus.
    calculated = press_and_hear(orca, program, "space", f"the result as {EXPECTED_ANNOUNCEMENT!r}",
                                lambda text: EXPECTED_ANNOUNCEMENT in text)
    step(f"Space on Berechnen: Orca says {orca.utterances()[calculated:]}")
    if not focused(program.button("Neu Berechnen")):
        raise Failure("the focus left the button Neu Berechnen after the calculation")
    # Whatever the calculation had Orca say, it said before what the next key brings.
    press_and_hear(orca, program, "Tab", "the box Zinsen by its label", announcement("Zinsen", "text"))
    orca.expect(f"the result {EXPECTED_INTEREST}", lambda text: EXPECTED_INTEREST in text, calculated)
    announced = orca.said_since(calculated, lambda text: EXPECTED_ANNOUNCEMENT in text)
    if len(announced) != 1:
        raise Failure(f"Orca said the result {len(announced)} times for one calculation: {announced}")
    step(f"Tab: Orca says 'Zinsen' and {EXPECTED_INTEREST!r}; the result was announced once")


def hears_nothing_of_a_result_on_reset(orca, program):
    """From the result box: back to Neu Berechnen, Space resets, and Tab goes on to Ende; Orca speaks
    of no result meanwhile."""
    press_and_hear(orca, program, "shift+Tab", "the button Neu Berechnen",
                   lambda text: text.startswith("Neu Berechnen "))
    reset = len(orca.utterances())
    run("xdotool", "key", "space", env=program.env)
    wait_until(lambda: program.button_named("Berechnen"), "Space on Neu Berechnen did not reset")
    # The hidden result box is left out of the Tab order. Orca says the reset's events before the Tab's.
    press_and_hear(orca, program, "Tab", "the button Ende", lambda text: text.startswith("Ende "))
    of_result = orca.said_since(reset, lambda text: ANY_RESULT.search(text) or EXPECTED_INTEREST in text)
    if of_result:
        raise Failure(f"Orca spoke of a result after the reset: {of_result}")
    step(f"Space on Neu Berechnen, then Tab: Orca says {orca.utterances()[reset:]}")


def hears_the_overflow_warning(orca, program):
    """From Ende: inputs whose interest overflows; Space on Berechnen has Orca present the warning,
    and nothing of a result."""
    tab_and_type(orca, program, (("Kapital", "1e300"), ("Zinssatz", "1e300"), ("Tage", "1")))
    press_and_hear(orca, program, "Tab", "the button Berechnen", lambda text: text.startswith("Berechnen "))
    # Orca says the warning as an alert named by the window's title, then its text, then its button.
    # Its echo of the key can come late and cut short any of these, so one is enough.
    warned = press_and_hear(orca, program, "space", "the warning",
                            lambda text: OVERFLOW_WARNING in text or words(text)[-1:] == ["Zinsberechnung"]
                            or text.startswith("OK "))
    warning = wait_until(lambda: (warnings_shown(program) or [None])[0], "the warning is not there through AT-SPI")
    ok = wait_until(lambda: push_button_in(warning), "the warning showed no button through AT-SPI")
    # Pressed without a key, whose echo could cut short what follows.
    ok.queryAction().doAction(0)
    wait_until(lambda: warnings_shown(program) == [], "OK did not close the warning")
    # Without a window manager nothing gives the window the keyboard back once the warning has gone;
    # given it, the window has its focus on Berechnen, which Orca says after whatever the click had
    # it say.
    since = len(orca.utterances())
    run("xdotool", "windowfocus", program.window, env=program.env)
    orca.expect("the focus back on Berechnen", lambda text: text.startswith("Berechnen "), since)
    of_result = orca.said_since(warned, ANY_RESULT.search)
    if of_result:
        raise Failure(f"Orca spoke of a result on the overflow: {of_result}")
    step(f"Space on Berechnen, OK on the warning, back in the window: Orca says {orca.utterances()[warned:]}")


if __name__ == "__main__":
    sys.exit(main([scenario_keyboard_user], limit_s=120))
