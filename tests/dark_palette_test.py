#!/usr/bin/python3
"""Under a dark colour scheme (qt6ct's "darker", whose text colour is near white) the result of the real
zinsberechnung must stay readable on its light grey box: measured on the drawn pixels.

Usage: dark_palette_test.py PATH-TO-ZINSBERECHNUNG
"""

import sys
import time
from collections import Counter

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.real_window import Failure, main, Program, run, step, wait_until
from tests.support.dark_scheme import dark_scheme_settings

RESULT_BACKGROUND = (224, 224, 224)
EXPECTED_INTEREST = "125,00 €"
MINIMUM_CONTRAST = 4.5  # WCAG AA for normal text
# Pixels this close to the box's edges belong to its frame, not to its text.
FRAME_WIDTH = 3


def luminance(rgb):
    """WCAG relative luminance of an sRGB colour."""
    def linear(channel):
        value = channel / 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    red, green, blue = (linear(channel) for channel in rgb)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(first, second):
    lighter, darker = sorted((luminance(first), luminance(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def scenario_result_readable_under_dark_scheme(binary, desktop):
    program = Program(desktop, binary, "dark")
    try:
        program.activate()
        window_colour = desktop.screenshot(*program.empty_spot(), 1, 1)[0][0]
        if luminance(window_colour) > 0.2:
            raise Failure(f"the window is drawn in {window_colour}: the dark scheme did not take effect")
        step(f"the dark scheme took effect: the window is drawn in {window_colour}")

        program.calculate("10000", "5", "90")
        zinsen = program.box("Zinsen")
        wait_until(lambda: program.text(zinsen) == EXPECTED_INTEREST, "Zinsen did not show the interest")
        # The click left the focus on the button; the pointer goes where it makes nothing look hovered.
        run("xdotool", "mousemove", "1010", "750", env=program.env)
        time.sleep(0.3)

        left, top, width, height = program.extents(zinsen)
        pixels = [pixel for row in desktop.screenshot(left + FRAME_WIDTH, top + FRAME_WIDTH,
                                                      width - 2 * FRAME_WIDTH, height - 2 * FRAME_WIDTH)
                  for pixel in row]
        background, _ = Counter(pixels).most_common(1)[0]
        if background != RESULT_BACKGROUND:
            raise Failure(f"the result box is drawn in {background}, expected the grey {RESULT_BACKGROUND}")
        text_pixels = [pixel for pixel in pixels if pixel != background]
        if len(text_pixels) < 20:
            raise Failure(f"the result box shows only {len(text_pixels)} pixels besides its grey: no text drawn")
        darkest = max(text_pixels, key=lambda pixel: contrast(pixel, background))
        ratio = contrast(darkest, background)
        step(f"the result's text is drawn down to {darkest}: contrast {ratio:.2f} : 1 against {background}")
        if ratio < MINIMUM_CONTRAST:
            raise Failure(f"the result's text reaches a contrast of only {ratio:.2f} : 1 against its grey box, "
                          f"expected at least {MINIMUM_CONTRAST} : 1; its most distinct pixel is {darkest}")
        program.click(program.button("Ende"))
        program.expect_exit_code_0("Ende")
    finally:
        program.stop()


if __name__ == "__main__":
    sys.exit(main([scenario_result_readable_under_dark_scheme], limit_s=60, settings=dark_scheme_settings))
