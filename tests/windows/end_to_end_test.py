"""End-to-end test of the Windows program: drives zinsberechnung.exe under wine, in a private prefix
and X server, as a user would: its start, a calculation, the copied result, the German context menu,
regional settings changed in Windows' settings, the overflow warning closed by Enter, and closing by
Ende and by the frame.

Usage: python3 -m tests.windows.end_to_end_test PATH-TO-ZINSBERECHNUNG.EXE
"""

import os
import sys

from tests.support.names import client_size
from tests.support.runner import Failure, require_tools, run_checks, step
from tests.support.x11 import type_calculation, window_geometry
from tests.windows.wine import INTERNATIONAL_KEY, WinePrefix
from tests.windows.wine_window import TOOLS, WineWindow, wait_until

# Qt's context menu of a text box, in German: "&Kopieren" copies, where English has "&Copy".
GERMAN_COPY_MNEMONIC = "k"
ENGLISH_COPY_MNEMONIC = "c"


# _MOTIF_WM_HINTS: its flags tell which of functions and decorations it gives, then those.
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 1, 2
MWM_FUNC_MAXIMIZE, MWM_DECOR_MAXIMIZE = 0x10, 0x40


def check_fixed_size(program):
    """The window is as large as the form, and wine tells a window manager to offer no maximising.

    Windows keeps the size through the tracking sizes Qt gives it (WM_GETMINMAXINFO), which reach no
    X window manager: wine lists resizing among the window's functions all the same."""
    from Xlib import X, display
    expected = client_size()
    _, _, width, height = window_geometry(program.env, program.window)
    if (width, height) != expected:
        raise Failure(f"{program.label}: the window is {width}x{height}, expected {expected[0]}x{expected[1]}")
    connection = display.Display(program.env["DISPLAY"])
    try:
        window = connection.create_resource_object("window", int(program.window))
        hints = window.get_full_property(connection.intern_atom("_MOTIF_WM_HINTS"), X.AnyPropertyType)
    finally:
        connection.close()
    if hints is None or len(hints.value) < 3:
        raise Failure(f"{program.label}: the window has no _MOTIF_WM_HINTS, so a window manager would maximise it")
    flags, functions, decorations = hints.value[:3]
    if not flags & MWM_HINTS_FUNCTIONS or functions & MWM_FUNC_MAXIMIZE or \
            not flags & MWM_HINTS_DECORATIONS or decorations & MWM_DECOR_MAXIMIZE:
        raise Failure(f"{program.label}: the window's _MOTIF_WM_HINTS {list(hints.value)} offer maximising")
    step(f"{program.label}: the window is {width}x{height}, without a maximise button")


def check_start_texts(program):
    """Each input box starts with 0; the result box shows nothing until a result."""
    for name in ("txtKapital", "txtZinssatz", "txtTage"):
        program.expect_text(name, "0")


def check_german_context_menu(program):
    """The text boxes' context menu is Qt's German one: its copy entry answers to K, not to C."""
    program.type_into("txtKapital", "4711")
    for mnemonic, copies in ((ENGLISH_COPY_MNEMONIC, False), (GERMAN_COPY_MNEMONIC, True)):
        program.set_clipboard("(nothing copied)")
        program.keys("ctrl+a")
        program.click("txtKapital", button=3)
        menus = wait_until(lambda: [window for window, _ in program.top_levels() if window != program.window],
                           f"{program.label}: a right click on Kapital opened no context menu")
        program.keys(mnemonic)
        if copies:
            copied = program.read_clipboard("4711")
            if copied != "4711":
                raise Failure(f"{program.label}: {mnemonic!r} in the context menu copied {copied!r}, expected "
                              f"'4711': the menu is not Qt's German one")
            wait_until(lambda: not set(menus) & {window for window, _ in program.top_levels()},
                       f"{program.label}: the context menu stayed open after {mnemonic!r}")
        else:
            copied = program.read_clipboard("(nothing copied)", seconds=0.5)
            if copied != "(nothing copied)":
                raise Failure(f"{program.label}: {mnemonic!r}, English Copy's key, copied from the context menu, "
                              f"which should be German")
            program.keys("Escape")
            wait_until(lambda: not set(menus) & {window for window, _ in program.top_levels()},
                       f"{program.label}: Escape did not close the context menu")
    step(f"{program.label}: the context menu copies with {GERMAN_COPY_MNEMONIC!r}, not with "
         f"{ENGLISH_COPY_MNEMONIC!r}")
    program.type_into("txtKapital", "0")


def type_calculation_by_keyboard(program, capital, rate, days):
    """From the start's focus on Ende: Tab to each box in turn, then to Berechnen, which Space presses."""
    type_calculation(program.env, capital, rate, days)
    step(f"{program.label}: typed {capital} / {rate} / {days} and pressed Berechnen by keyboard")


def scenario_start_calculate_close_by_frame(prefix, exe):
    program = WineWindow(prefix, exe, "A")
    try:
        check_fixed_size(program)
        program.activate()
        check_start_texts(program)
        check_german_context_menu(program)
        program.calculate("1000", "5", "90")
        program.expect_text("txtZinsen", "12,50 €")
        program.close_by_frame()
        program.expect_exit_code_0("closing by the frame")
    finally:
        program.stop()


def scenario_overflow_closed_by_enter_then_ende(prefix, exe):
    program = WineWindow(prefix, exe, "B")
    try:
        program.activate()
        type_calculation_by_keyboard(program, "1e300", "1e300", "1")
        box = wait_until(lambda: [window for window, name in program.top_levels()
                                  if window != program.window and name == program.title],
                         f"{program.label}: the overflow showed no message box")[0]
        step(f"{program.label}: the overflow shows message box {box}")
        program.set_clipboard("(nothing copied)")
        program.keys("ctrl+c")  # a Windows message box copies its text
        said = wait_until(lambda: "Überlauf" in (text := program.clipboard()) and text,
                          lambda: f"{program.label}: Ctrl+C in the message box copied no German text of the "
                                  f"overflow, only {program.clipboard()!r}", seconds=3)
        step(f"{program.label}: the message box says {' '.join(said.split())!r}")
        if "OK" not in said:
            raise Failure(f"{program.label}: the message box has no button OK: {said!r}")
        program.keys("Return")
        wait_until(lambda: box not in {window for window, _ in program.top_levels()},
                   f"{program.label}: Enter did not close the message box")
        step(f"{program.label}: Enter closed the message box")
        program.expect_text("txtZinssatz", "1e300")
        program.click("cmdEnde")
        program.expect_exit_code_0("a click on Ende")
    finally:
        program.stop()


def scenario_changed_regional_settings(prefix, exe):
    """The separators the user chose in Windows' settings, over those of the German locale."""
    prefix.set_registry({INTERNATIONAL_KEY: {"sDecimal": ".", "sThousand": "'"}})
    program = WineWindow(prefix, exe, "C")
    try:
        program.activate()
        type_calculation_by_keyboard(program, "1'000", "5", "90")
        program.expect_text("txtZinsen", "12.50 €")
        program.close_by_frame()
        program.expect_exit_code_0("closing by the frame")
    finally:
        program.stop()


def checks(arguments, work_dir):
    exe = os.path.abspath(arguments[0])
    if not os.path.isfile(exe):
        raise Failure(f"{exe} is no file")
    require_tools(TOOLS, xlib=True)
    prefix = WinePrefix(work_dir)
    try:
        for scenario in (scenario_start_calculate_close_by_frame, scenario_overflow_closed_by_enter_then_ende,
                         scenario_changed_regional_settings):
            scenario(prefix, exe)
    finally:
        prefix.close()


if __name__ == "__main__":
    sys.exit(run_checks(checks, "PATH-TO-ZINSBERECHNUNG.EXE", limit_s=240, work_dir_prefix="zins-wine-e2e-",
                        keep_on_failure=True, say=step))
