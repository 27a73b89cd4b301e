"""What a screen reader on Windows gets from a window, read under wine with the project's own UI
Automation client (tests/windows/uia_client, cross-built by scripts/windows/test.sh), and the
notifications the window raises, seen where wine lets them be seen.

Wine 10's UI Automation reads a window's element tree and the properties of its elements, but
passes on no value of a value pattern (the client prints (E_NOTIMPL) for it), and it delivers no
notification: IUIAutomation5::AddNotificationEventHandler fails with E_NOTIMPL and its
UiaRaiseNotificationEvent is a stub that does nothing but say it was called, in wine's debug output
of the channel uiautomation. So a notification is counted at that call, or by the client's handler
on a wine that has one.
"""

import re
from dataclasses import dataclass

from tests.support.runner import Failure

# UI Automation's control type ids, of those the window has, and the desktop's.
CONTROL_TYPES = {50000: "Button", 50004: "Edit", 50020: "Text", 50032: "Window", 50033: "Pane"}
# What the client prints for a property that UI Automation does not pass on.
NOT_IMPLEMENTED = "(E_NOTIMPL)"
E_NOTIMPL = 0x80004001
# The program's environment for the trace of the stub: the FIXME line of each call, nothing else.
TRACE_ENV = {"WINEDEBUG": "-all,fixme+uiautomation"}
LISTEN_S = 600


@dataclass
class Element:
    """One element of the tree as the client printed it; yes/no properties as bool or None."""
    depth: int
    control_type: str
    name: str
    automation_id: str
    control_element: bool
    enabled: bool
    offscreen: bool
    focused: bool
    focusable: bool
    dialog: object  # True, False or None where the provider gives none
    read_only: object
    value: str
    bounds: tuple  # (left, top, width, height) on the screen

    def describe(self):
        return f"{self.control_type} {self.name!r} ({self.automation_id})"


def unescaped(text):
    return re.sub(r"\\(.)", lambda found: {"t": "\t", "n": "\n", "r": "\r"}.get(found[1], found[1]), text)


def flag(text):
    return {"1": True, "0": False}.get(text)


def parse_element(line):
    fields = [unescaped(text) for text in line.split("\t")]
    if len(fields) != 13:
        raise Failure(f"the UI Automation client printed a line of {len(fields)} fields, expected 13: {line!r}")
    (depth, control_type, name, automation_id, control_element, enabled, offscreen, focused, focusable, dialog,
     read_only, value, bounds) = fields
    for what, text in (("IsControlElement", control_element), ("IsEnabled", enabled), ("IsOffscreen", offscreen),
                       ("HasKeyboardFocus", focused), ("IsKeyboardFocusable", focusable)):
        if flag(text) is None:
            raise Failure(f"UI Automation gives {what} as {text!r} for {name!r}: {line!r}")
    return Element(int(depth), CONTROL_TYPES.get(int(control_type), control_type), name, automation_id,
                   flag(control_element), flag(enabled), flag(offscreen), flag(focused), flag(focusable),
                   flag(dialog), flag(read_only), value,
                   tuple(int(number) for number in bounds.split(",")) if bounds != "-" else None)


class UiaClient:
    """The client's commands, each one run of it under wine in `prefix`."""

    def __init__(self, prefix, client_exe):
        self.prefix = prefix
        self.exe = client_exe

    def _run(self, *args):
        process = self.prefix.wait_for([self.exe, *args], "uia-client", expect=None)
        if process.poll() != 0:
            # The client names the call that failed and its HRESULT.
            raise Failure(f"the UI Automation client ({' '.join(args)}) exited with {process.poll()}: "
                          f"{process.errors().strip()[-800:]}")
        return process.output()

    def windows(self, title, focused_only=False):
        """The element trees of the visible top-level windows titled `title`: a list of [Element], each
        its window first, then its descendants, depth first; with `focused_only`, of the descendants
        only those that have the keyboard focus."""
        trees = []
        for line in self._run("focus" if focused_only else "tree", title).splitlines():
            if line == "window":
                trees.append([])
            elif line:
                if not trees:
                    raise Failure(f"the UI Automation client printed an element before any window: {line!r}")
                trees[-1].append(parse_element(line))
        return trees

    def notification_handler(self, title):
        """The HRESULT of adding a notification handler to the window titled `title`."""
        output = self._run("listen", title, "0")
        found = re.match(r"handler\t0x([0-9a-f]{8})$", output.strip())
        if found is None:
            raise Failure(f"the UI Automation client's listen printed {output!r}")
        return int(found[1], 16)

    def start_listening(self, title):
        """The client, in the background, printing the notifications of the window titled `title`."""
        return self.prefix.start([self.exe, "listen", title, str(LISTEN_S)], "uia-listener")


def wine_string(text):
    """A wide string as wine's debug output quotes it: L"Zinsen: 12,50 \\20ac"."""
    escapes = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"'}
    return re.sub(r"\\([0-9a-fA-F]{4}|.)",
                  lambda found: chr(int(found[1], 16)) if len(found[1]) == 4 else escapes.get(found[1], found[1]),
                  text)


def traced_notifications(trace):
    """The UiaRaiseNotificationEvent calls in wine's trace, in order, as (kind, processing, text): the
    call's arguments after the provider, whatever else wine's line holds."""
    calls = []
    for line in trace.splitlines():
        if "UiaRaiseNotificationEvent" in line:
            arguments = re.search(r'(\d+),\s*(\d+),\s*L"((?:[^"\\]|\\.)*)"', line)
            if arguments is None:
                raise Failure(f"wine's trace of UiaRaiseNotificationEvent shows no kind, processing and text: "
                              f"{line!r}")
            calls.append((int(arguments[1]), int(arguments[2]), wine_string(arguments[3])))
    return calls


def heard_notifications(listener_output):
    """The notifications the client's handler printed, in order, as (kind, processing, text)."""
    heard = []
    for line in listener_output.splitlines():
        if line.startswith("notification\t"):
            _, kind, processing, text, _ = line.split("\t")
            heard.append((int(kind), int(processing), unescaped(text)))
    return heard
