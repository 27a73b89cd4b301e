"""What Narrator would read of zinsberechnung.exe, through UI Automation under wine, with the
project's own client: the window's name; each control's type, name (each box by its label),
automation id, place and states, before and after a calculation; the focus order; the values where
wine passes them; the overflow warning as a dialog with its text; and exactly one notification of
the result for each calculation, none for the reset or the overflow.

Usage: python3 -m tests.windows.ui_automation_test UIA-CLIENT.EXE PATH-TO-ZINSBERECHNUNG.EXE
"""

import os
import sys
import time

from tests.support.names import TITLE
from tests.support.runner import Failure, require_tools, run_checks, step
from tests.windows.ui_automation import (E_NOTIMPL, NOT_IMPLEMENTED, TRACE_ENV, UiaClient, heard_notifications,
                                         traced_notifications)
from tests.windows.wine import WinePrefix
from tests.windows.wine_window import CONTROLS, LABELS, TOOLS, WineWindow, wait_until

# Qt's automation ids: the object names from the application down.
ID_PREFIX = "QApplication.frmZinsen"
# The window's elements below it, in the order UI Automation lists them: object name, control type
# and name before the calculation, and the name after it where it changes. A box is named by its label.
ELEMENTS = [
    ("lblUeberschrift", "Text", "Zinsberechnung"),
    ("lblKapital", "Text", "Kapital"),
    ("txtKapital", "Edit", "Kapital"),
    ("lblZinssatz", "Text", "Zinssatz"),
    ("txtZinssatz", "Edit", "Zinssatz"),
    ("lblTage", "Text", "Tage"),
    ("txtTage", "Edit", "Tage"),
    ("cmdBerechnen", "Button", "Berechnen"),
    ("lblZinsen", "Text", "Zinsen"),
    ("txtZinsen", "Edit", "Zinsen"),
    ("cmdEnde", "Button", "Ende"),
]
RESULT_NAMES = {"cmdBerechnen": "Neu Berechnen"}
INPUTS = ("txtKapital", "txtZinssatz", "txtTage")
# What Tab moves the focus through, from where each mode leaves it. The result box, hidden before a
# result, is a stop only after one.
FOCUS_ORDER_ENTRY = ["Ende", "Kapital", "Zinssatz", "Tage", "Berechnen", "Ende"]
FOCUS_ORDER_RESULT = ["Neu Berechnen", "Zinsen", "Ende", "Kapital", "Zinssatz", "Tage", "Neu Berechnen"]
OVERFLOW_TEXT = "Überlauf: Die Zinsen sind zu groß, um sie zu berechnen."
# UI Automation's NotificationKind_Other and NotificationProcessing_All: every one is read.
KIND_OTHER, PROCESSING_ALL = 4, 2
# How long a missing notification is waited for, and how long after the last one another may come:
# Qt raises it while it handles the click.
NOTIFICATION_WAIT_S = 15
NOTIFICATION_SETTLE_S = 0.5


class Notifications:
    """The window's notifications so far: through the client's handler where wine delivers them, else
    at wine's trace of the call."""

    def __init__(self, client, program):
        self.program = program
        self.listener = None
        handler = client.notification_handler(TITLE)
        if handler == 0:
            self.listener = client.start_listening(TITLE)
            step("notifications: heard through IUIAutomation5::AddNotificationEventHandler")
        elif handler == E_NOTIMPL:
            step("notifications: wine has no handler for them (E_NOTIMPL); seen at its trace of "
                 "UiaRaiseNotificationEvent")
        else:
            raise Failure(f"IUIAutomation5::AddNotificationEventHandler failed with HRESULT 0x{handler:08x}")

    def seen(self):
        if self.listener is not None:
            return heard_notifications(self.listener.output())
        return traced_notifications(self.program.process.errors())

    def expect(self, texts, after):
        """Fails unless the notifications so far are `texts`, each raised once, in that order."""
        expected = [(KIND_OTHER, PROCESSING_ALL, text) for text in texts]
        # A notification may come a moment after the click that raised it, and so may one too many.
        deadline = time.monotonic() + NOTIFICATION_WAIT_S
        while len(self.seen()) < len(expected) and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(NOTIFICATION_SETTLE_S)
        seen = self.seen()
        if seen != expected:
            raise Failure(f"after {after}, the window raised the notifications {seen or 'none'}, expected "
                          f"{expected or 'none'} (kind {KIND_OTHER}: Other, processing {PROCESSING_ALL}: All)")
        step(f"after {after}: the notifications {texts or 'none'}, each once")

    def stop(self):
        if self.listener is not None:
            self.listener.kill()


def main_window(client, focused_only=False):
    trees = client.windows(TITLE, focused_only)
    windows = [tree for tree in trees if tree[0].automation_id == ID_PREFIX]
    if len(windows) != 1:
        raise Failure(f"UI Automation shows {len(windows)} windows {TITLE!r} with the automation id {ID_PREFIX!r}, "
                      f"expected 1: {[tree[0].describe() for tree in trees]}")
    return windows[0]


def expect_element(element, what, **expected):
    wrong = {name: getattr(element, name) for name, value in expected.items() if getattr(element, name) != value}
    if wrong:
        raise Failure(f"{what}: UI Automation gives {wrong}, expected "
                      f"{ {name: expected[name] for name in wrong} } ({element})")


def check_tree(tree, result, values):
    """The window and each element in order, as a screen reader gets them in the mode: `result` after a
    calculation. `values`: each box's text, checked where wine passes values on."""
    window = tree[0]
    expect_element(window, "the window", control_type="Window", name=TITLE, depth=0, enabled=True, offscreen=False,
                   dialog=False)
    left, top = window.bounds[:2]
    expected = [(name, control_type, RESULT_NAMES.get(name, caption) if result else caption)
                for name, control_type, caption in ELEMENTS if result or name != "txtZinsen"]
    children = tree[1:]
    listed = [f"{element.control_type} {element.name!r}" for element in children]
    if [(control_type, caption) for _, control_type, caption in expected] != \
            [(element.control_type, element.name) for element in children]:
        raise Failure(f"UI Automation lists the window's elements as {listed}, expected "
                      f"{[f'{control_type} {caption!r}' for _, control_type, caption in expected]}")
    unchecked_values = []
    for (name, control_type, _), element in zip(expected, children):
        design = CONTROLS.get(name) or LABELS[name]
        locked = name == "txtZinsen" or (result and name in INPUTS)
        expect_element(element, name, depth=1, automation_id=f"{ID_PREFIX}.{name}", control_element=True,
                       enabled=True, offscreen=False, focusable=control_type != "Text",
                       bounds=(left + design[0], top + design[1], design[2], design[3]))
        if control_type == "Edit":
            expect_element(element, name, read_only=locked)
            if element.value == NOT_IMPLEMENTED:
                unchecked_values.append(name)
            else:
                expect_element(element, name, value=values[name])
    mode = "after the calculation" if result else "before a calculation"
    step(f"{mode}: UI Automation shows the window {TITLE!r} with {listed}, each in its place, with its "
         f"automation id, enabled, on screen, {'the boxes read-only' if result else 'the inputs writable'}"
         + (f"; wine passes no value of {unchecked_values}" if unchecked_values else ""))


def focused_name(client):
    focused = main_window(client, focused_only=True)[1:]
    return focused[0].name if len(focused) == 1 else None


def check_focus_order(client, program, expected, mode):
    """From the focus where the mode leaves it, Tab after Tab, as UI Automation reports the focus."""
    order = [wait_until(lambda: focused_name(client), f"{mode}: UI Automation reports no focused element")]
    for _ in expected[1:]:
        program.keys("Tab")
        order.append(wait_until(lambda: (name := focused_name(client)) != order[-1] and name,
                                lambda: f"{mode}: after Tab, UI Automation still reports the focus on {order[-1]!r}; "
                                        f"the order so far: {order}"))
    if order != expected:
        raise Failure(f"{mode}: Tab moves the focus through {order}, as UI Automation reports it, expected {expected}")
    step(f"{mode}: the focus order {' → '.join(order)}")


def check_overflow_dialog(client, program):
    """The warning is a dialog titled as the window, its text and an OK button inside."""
    dialogs = wait_until(lambda: [tree for tree in client.windows(TITLE) if tree[0].automation_id != ID_PREFIX],
                         f"{program.label}: UI Automation shows no window beside the main window after the overflow")
    if len(dialogs) != 1:
        raise Failure(f"UI Automation shows {len(dialogs)} windows beside the main window: "
                      f"{[tree[0].describe() for tree in dialogs]}")
    dialog = dialogs[0]
    expect_element(dialog[0], "the overflow warning", control_type="Window", name=TITLE, dialog=True, enabled=True)
    texts = [element for element in dialog if element.control_type == "Text" and element.name == OVERFLOW_TEXT]
    buttons = [element for element in dialog if element.control_type == "Button" and element.name == "OK"]
    if len(texts) != 1 or len(buttons) != 1:
        raise Failure(f"the overflow warning holds {[element.describe() for element in dialog[1:]]}, expected the "
                      f"text {OVERFLOW_TEXT!r} and a button 'OK'")
    step(f"the overflow warning: a dialog {TITLE!r} with the text {OVERFLOW_TEXT!r} and the button 'OK'")


def checks(arguments, work_dir):
    client_exe, exe = (os.path.abspath(argument) for argument in arguments)
    for path in (client_exe, exe):
        if not os.path.isfile(path):
            raise Failure(f"{path} is no file")
    require_tools(TOOLS, xlib=True)
    prefix = WinePrefix(work_dir)
    try:
        client = UiaClient(prefix, client_exe)
        program = WineWindow(prefix, exe, "uia", env=TRACE_ENV)
        notifications = None
        try:
            entry_values = dict.fromkeys(INPUTS, "0")
            check_tree(main_window(client), result=False, values=entry_values)
            notifications = Notifications(client, program)
            program.activate()
            check_focus_order(client, program, FOCUS_ORDER_ENTRY, "before a calculation")

            program.calculate("1000", "5", "90")
            check_tree(main_window(client), result=True,
                       values={"txtKapital": "1000", "txtZinssatz": "5", "txtTage": "90", "txtZinsen": "12,50 €"})
            notifications.expect(["Zinsen: 12,50 €"], "the first calculation")
            check_focus_order(client, program, FOCUS_ORDER_RESULT, "after the calculation")

            program.click("cmdBerechnen")
            wait_until(lambda: len(main_window(client)) == len(ELEMENTS),
                       "after Neu Berechnen, UI Automation still shows the result box")
            check_tree(main_window(client), result=False, values=entry_values)
            notifications.expect(["Zinsen: 12,50 €"], "Neu Berechnen")

            program.calculate("1000", "5", "180")
            notifications.expect(["Zinsen: 12,50 €", "Zinsen: 25,00 €"], "a second calculation")
            program.click("cmdBerechnen")

            program.calculate("1e300", "1e300", "1")
            check_overflow_dialog(client, program)
            program.keys("Return")
            wait_until(lambda: len(client.windows(TITLE)) == 1, "Enter did not close the overflow warning")
            notifications.expect(["Zinsen: 12,50 €", "Zinsen: 25,00 €"], "the overflow")
        finally:
            if notifications is not None:
                notifications.stop()
            program.stop()
    finally:
        prefix.close()


if __name__ == "__main__":
    sys.exit(run_checks(checks, "UIA-CLIENT.EXE PATH-TO-ZINSBERECHNUNG.EXE", argument_counts=(2,), limit_s=300,
                        work_dir_prefix="zins-wine-uia-", keep_on_failure=True, say=step))
