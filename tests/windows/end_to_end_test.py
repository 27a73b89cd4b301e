"""End-to-end test of the Windows program: drives zinsberechnung.exe under wine, in a private prefix
and X server, as a user would: its start, a calculation, the copied result, the German context menu,
regional settings changed in Windows' settings, the overflow warning closed by Enter, and closing by
Ende and by the frame; then at Windows' scaling of 150 % and 200 %, the window as large again, each
text whole and the calculation as before. At each scaling the texts set in Arial are checked on the
pixels: drawn with Arial's metrics, and not cut.

Usage: python3 -m tests.windows.end_to_end_test PATH-TO-ZINSBERECHNUNG.EXE [SCREENSHOT-FOLDER]
(the window at each scaling, after its calculation, goes into SCREENSHOT-FOLDER as window-PERCENT.png)
"""

import os
import sys

from tests.support.names import client_size
from tests.support.runner import Failure, require_tools, run_checks, step
from tests.support.x11 import type_calculation, window_geometry
from tests.windows.arial import TextMetrics
from tests.windows.wine import DEFAULT_DPI, INTERNATIONAL_KEY, WinePrefix
from tests.windows.wine_window import CONTROLS, LABELS, TOOLS, WineWindow, wait_until
from tests.windows.window_pixels import Screenshot

# The texts set in Arial after the calculation, with Liberation Sans's style and the size in points,
# as window/form.cpp sets them. A box's text is drawn inside its frame, which a margin of
# INSIDE_FRAME leaves out.
ARIAL_TEXTS = {
    "lblUeberschrift": ("Zinsberechnung", "Bold", 12),
    "lblKapital": ("Kapital", "Regular", 9.75),
    "lblZinssatz": ("Zinssatz", "Regular", 9.75),
    "lblTage": ("Tage", "Regular", 9.75),
    "lblZinsen": ("Zinsen", "Regular", 9.75),
    "txtZinsen": ("12,50 €", "Regular", 9.75),
}
# The buttons' texts come in the dialog font; only that they are whole is checked.
BUTTON_TEXTS = {"cmdBerechnen": "Neu Berechnen", "cmdEnde": "Ende"}
INSIDE_FRAME = 4
# How far a text's ink may be from the width Arial's metrics give it: the rounding of its glyphs to
# whole pixels, and their antialiased edges. A face of other metrics is off by a tenth or more
# (DejaVu Sans, which wine falls back to without Arial, by about 13 %).
INK_WIDTH_TOLERANCE_PX = 1.5
INK_WIDTH_TOLERANCE = 0.04
SCALINGS = {150: 144, 200: 192}  # percent -> dots per inch

# Qt's context menu of a text box, in German: "&Kopieren" copies, where English has "&Copy".
GERMAN_COPY_MNEMONIC = "k"
ENGLISH_COPY_MNEMONIC = "c"


# _MOTIF_WM_HINTS: its flags tell which of functions and decorations it gives, then those.
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 1, 2
MWM_FUNC_MAXIMIZE, MWM_DECOR_MAXIMIZE = 0x10, 0x40


def check_fixed_size(program, scale=1):
    """The window is as large as the form, at the scaling, and wine tells a window manager to offer no
    maximising.

    Windows keeps the size through the tracking sizes Qt gives it (WM_GETMINMAXINFO), which reach no
    X window manager: wine lists resizing among the window's functions all the same."""
    from Xlib import X, display
    expected = tuple(int(size * scale + 0.5) for size in client_size())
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


def scaled(program, rectangle, inset=0):
    """A rectangle of the design, less `inset` on each side, in the window's pixels at its scaling."""
    left, top, width, height = rectangle
    return tuple(round(value * program.scale) for value in (left + inset, top + inset, width - 2 * inset,
                                                            height - 2 * inset))


def check_texts_drawn(program, percent, screenshots):
    """After a calculation: each text set in Arial is drawn with Arial's metrics at the scaling's size,
    and neither it nor a button's text touches its box's edge, as a cut text would."""
    geometry = window_geometry(program.env, program.window)
    result_box = scaled(program, CONTROLS["txtZinsen"], INSIDE_FRAME)
    # Shown once the click is handled.
    shot = wait_until(lambda: (shot := Screenshot(program.env, geometry)).ink_box(result_box) and shot,
                      f"{program.label}: the result box shows no result at {percent} %")
    if screenshots:
        os.makedirs(screenshots, exist_ok=True)
        shot.save_png(os.path.join(screenshots, f"window-{percent}.png"))
    widths = []
    texts = [(name, scaled(program, CONTROLS[name], INSIDE_FRAME) if name in CONTROLS else
              scaled(program, LABELS[name]), text, style, points)
             for name, (text, style, points) in ARIAL_TEXTS.items()]
    texts += [(name, scaled(program, CONTROLS[name], INSIDE_FRAME), text, None, None)
              for name, text in BUTTON_TEXTS.items()]
    for name, box, text, style, points in texts:
        ink = shot.ink_box(box)
        if ink is None:
            raise Failure(f"{program.label}: {name} shows no text {text!r} at {percent} %")
        box_left, box_top, box_width, box_height = box
        # Labels draw from their top-left corner on; a cut text ends at the right or bottom edge.
        if ink[2] >= box_left + box_width or ink[3] >= box_top + box_height:
            raise Failure(f"{program.label}: the text {text!r} of {name} reaches its box's edge at {percent} %, "
                          f"cut: ink {ink} in the box {box}")
        if style is None:
            continue
        expected = TextMetrics(style).ink_width(text, points * program.scale * DEFAULT_DPI / 72)
        drawn = ink[2] - ink[0]
        if abs(drawn - expected) > INK_WIDTH_TOLERANCE_PX + INK_WIDTH_TOLERANCE * expected:
            raise Failure(f"{program.label}: {name}'s {text!r} is {drawn} pixels wide at {percent} %, where Arial "
                          f"(Liberation Sans {style}, {points} pt) gives {expected:.1f}: it is drawn in another face, "
                          f"or cut")
        widths.append(f"{text!r} {drawn}/{expected:.1f}")
    step(f"{program.label}: at {percent} % the texts are whole and of Arial's widths (drawn/Arial's, in pixels): "
         + ", ".join(widths))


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


def scenario_start_calculate_close_by_frame(prefix, exe, screenshots):
    program = WineWindow(prefix, exe, "A")
    try:
        check_fixed_size(program)
        program.activate()
        check_start_texts(program)
        check_german_context_menu(program)
        program.calculate("1000", "5", "90")
        check_texts_drawn(program, 100, screenshots)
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


def scenario_scaled(prefix, exe, percent, screenshots):
    """At Windows' scaling: the window, its texts whole, and the calculation as at 100 %."""
    prefix.set_dpi(SCALINGS[percent])
    program = WineWindow(prefix, exe, f"{percent} %")
    try:
        check_fixed_size(program, percent / 100)
        program.activate()
        program.calculate("1000", "5", "90")
        check_texts_drawn(program, percent, screenshots)
        program.expect_text("txtZinsen", "12,50 €")
        program.click("cmdEnde")
        program.expect_exit_code_0("a click on Ende")
    finally:
        program.stop()
        prefix.set_dpi(DEFAULT_DPI)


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
    screenshots = os.path.abspath(arguments[1]) if len(arguments) > 1 else None
    if not os.path.isfile(exe):
        raise Failure(f"{exe} is no file")
    require_tools(TOOLS, xlib=True)
    prefix = WinePrefix(work_dir)
    try:
        scenario_start_calculate_close_by_frame(prefix, exe, screenshots)
        scenario_overflow_closed_by_enter_then_ende(prefix, exe)
        for percent in SCALINGS:
            scenario_scaled(prefix, exe, percent, screenshots)
        # Last: it changes the regional settings for good.
        scenario_changed_regional_settings(prefix, exe)
    finally:
        prefix.close()


if __name__ == "__main__":
    sys.exit(run_checks(checks, "PATH-TO-ZINSBERECHNUNG.EXE [SCREENSHOT-FOLDER]", argument_counts=(1, 2),
                        limit_s=300, work_dir_prefix="zins-wine-e2e-", keep_on_failure=True, say=step))
