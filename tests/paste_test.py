#!/usr/bin/python3
"""Pastes what people copy from elsewhere into the real zinsberechnung and checks each result where the
user sees it: spreadsheet cells, amounts with their units, the program's own result, and the overflow
message. A paste longer than Qt's default limit is window/calculation_test.cpp's, and the rounding of
a tie at the fifteenth digit interest/amount_text_test.cpp's: neither depends on the desktop.

Usage: paste_test.py PATH-TO-ZINSBERECHNUNG
"""

import sys
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.real_window import Failure, main, Program, role, step, wait_until

ENTRY_CAPTION = "Berechnen"
RESULT_CAPTION = "Neu Berechnen"
# How long a click that should change nothing is given to change something anyway.
SETTLE_S = 0.5

# (what the case shows, Kapital, Zinssatz, Tage, the Zinsen shown or None when the click changes nothing)
CASES = [
    ("spreadsheet cells ending in LF", "10000\n", "5\n", "90\n", "125,00 €"),
    ("spreadsheet cells ending in CR LF", "10000\r\n", "5\r\n", "90\r\n", "125,00 €"),
    ("euro sign before, percent sign after", "€ 1.000", "5 %", "360", "50,00 €"),
    ("euro sign and percent sign without blanks", "1.000€", "5%", "360", "50,00 €"),
    ("negative amount as the program writes it", "-1.000,00 €", "5 %", "360", "-50,00 €"),
    ("currency code", "EUR 1000", "5", "360", None),
    ("another currency's sign", "$ 1000", "5", "360", None),
    ("two units", "1000", "5 € %", "360", None),
    ("percent sign before the number", "1000", "% 5", "360", None),
    ("line break inside the number", "10\n000", "5", "90", None),
]
# Whose result, 1.234.567,89 €, is pasted back as the next capital.
FIRST_OF_TWO = ("24691357,8", "5", "360", "1.234.567,89 €")
SECOND_RATE_DAYS = ("100", "360")  # keeps the capital as the interest: 1.234.567,89 €
OVERFLOW = ("1e300", "1e300", "1")


def caption(program):
    for name in (ENTRY_CAPTION, RESULT_CAPTION):
        if program.button_named(name) is not None:
            return name
    return None


def to_entry_mode(program):
    if caption(program) == RESULT_CAPTION:
        program.click(program.button(RESULT_CAPTION))
        wait_until(lambda: caption(program) == ENTRY_CAPTION, "Neu Berechnen did not bring back Berechnen")


def calculate(program, capital, rate, days):
    to_entry_mode(program)
    for name, text in (("Kapital", capital), ("Zinssatz", rate), ("Tage", days)):
        program.paste_into(name, text)
    program.click(program.button(ENTRY_CAPTION))


def expect_result(program, expected, what):
    zinsen = program.box("Zinsen")
    try:
        wait_until(lambda: caption(program) == RESULT_CAPTION and program.text(zinsen) == expected, "")
    except Failure:
        raise Failure(f"{what}: the button reads {caption(program)!r} and Zinsen shows {program.text(zinsen)!r}, "
                      f"expected {RESULT_CAPTION!r} and {expected!r}") from None


def expect_nothing_changed(program, what):
    time.sleep(SETTLE_S)
    zinsen = program.box("Zinsen")
    if caption(program) != ENTRY_CAPTION or program.showing(zinsen):
        raise Failure(f"{what}: the click should change nothing, but the button reads {caption(program)!r} and "
                      f"Zinsen {'shows ' + repr(program.text(zinsen)) if program.showing(zinsen) else 'is hidden'}")


def scenario_pastes(binary, desktop):
    program = Program(desktop, binary, "paste")
    try:
        program.activate()
        failures = []
        for what, capital, rate, days, expected in CASES:
            try:
                calculate(program, capital, rate, days)
                if expected is None:
                    expect_nothing_changed(program, what)
                    step(f"{what}: ignored, as it should be")
                else:
                    expect_result(program, expected, what)
                    step(f"{what}: Zinsen shows {expected!r}")
            except Failure as failure:
                step(f"{what}: FAILED: {failure}")
                failures.append(what)
                program.expect_running(what)
        if failures:
            raise Failure(f"{len(failures)} of {len(CASES)} pastes went wrong: {', '.join(failures)}")

        *inputs, expected = FIRST_OF_TWO
        calculate(program, *inputs)
        expect_result(program, expected, "the first of two calculations")
        copied = program.copy_from(program.box("Zinsen"), expected)
        if copied != expected:
            raise Failure(f"copying Zinsen gave {copied!r}, expected {expected!r}")
        calculate(program, copied, *SECOND_RATE_DAYS)
        expect_result(program, expected, f"the result {copied!r} pasted back as the capital")
        step(f"the result {copied!r} pasted back as the capital is read as the amount it shows")

        check_overflow_message(program)
        program.click(program.button("Ende"))
        program.expect_exit_code_0("Ende")
    finally:
        program.stop()


def message_box(program):
    for kind, window in program.top_levels():
        if kind in ("alert", "dialog"):
            return window
    return None


def check_warning_icon(program, box):
    """The message box's icon is drawn in the warning's yellow, not in the critical error's red."""
    icons = [child for child in box if role(child) == "image"]
    if len(icons) != 1:
        raise Failure(f"the message box shows {len(icons)} images through AT-SPI, expected one icon")
    pixels = [pixel for row in program.desktop.screenshot(*program.extents(icons[0])) for pixel in row]
    yellow = sum(1 for red, green, blue in pixels if red > 200 and green > 200 and blue < 80)
    red = sum(1 for r, green, blue in pixels if r > 200 and green < 80 and blue < 80)
    if yellow < len(pixels) // 10 or red > 0:
        raise Failure(f"the message box's icon has {yellow} yellow and {red} red pixels of {len(pixels)}: "
                      f"not the warning icon")
    step(f"its icon is the warning: {yellow} of its {len(pixels)} pixels are yellow, none red")


def check_overflow_message(program):
    """The overflow is reported in a message box with the warning icon; the window then carries on."""
    calculate(program, *OVERFLOW)
    box = wait_until(lambda: message_box(program), "the overflow showed no alert or dialog through AT-SPI")
    texts = [child.name for child in box if role(child) == "label"]
    if not any(text.startswith("Überlauf") for text in texts):
        raise Failure(f"the message box says {texts}, expected the overflow message")
    step(f"the overflow shows a message box: a {role(box)} saying {texts}")
    check_warning_icon(program, box)
    program.press_enter()
    wait_until(lambda: message_box(program) is None, "Enter did not close the overflow message")
    program.expect_running("the overflow message")
    if caption(program) != ENTRY_CAPTION:
        raise Failure(f"after the overflow message the button reads {caption(program)!r}, expected {ENTRY_CAPTION!r}")
    step("Enter closes the message; the window stays in entry mode")


if __name__ == "__main__":
    sys.exit(main([scenario_pastes], limit_s=150))
