#!/usr/bin/python3
"""End-to-end test: drives the real zinsberechnung in its own Xvfb server as a user would, and looks at
it as a screen reader and a task bar do.

Usage: end_to_end_test.py PATH-TO-ZINSBERECHNUNG
"""

import glob
import os
import struct
import subprocess
import sys

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.real_window import Failure, inside, main, Program, role, run, step
from tests.support.names import APP_ID
from tests.support.x11 import window_geometry

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The icons the program carries: the one installed for desktops, and further sizes of it.
ICON_PNGS = [os.path.join(REPO, "packaging", "icons", f"{APP_ID}.png"),
             *glob.glob(os.path.join(REPO, "window", "icons", "*.png"))]
# Each text box is announced by its label's caption.
BOX_NAMES = ("Kapital", "Zinssatz", "Tage", "Zinsen")
EXPECTED_INTEREST = "125,00 €"


def check_screen_reader_view(program):
    """The window is announced as a window with its title, each text box by its label."""
    kind, name = role(program.frame), program.frame.name
    boxes = [child_name for role_name, child_name, _ in program.controls() if role_name == "text"]
    wrong = []
    if (kind, name) != ("frame", "Zinsberechnung"):
        wrong.append(f"through AT-SPI the window is a {kind} named {name!r}, expected a frame named 'Zinsberechnung'")
    if sorted(boxes) != sorted(BOX_NAMES):
        wrong.append(f"through AT-SPI the text boxes are named {boxes}, expected {list(BOX_NAMES)}")
    if wrong:
        raise Failure("; ".join(wrong))
    step(f"the window is a frame named {name!r}; the text boxes are named {boxes}")


def check_controls_within_window(program):
    """Every shown control lies wholly inside the window, which is as large as the X window."""
    frame = program.extents(program.frame)
    x_window = window_geometry(program.env, program.window)
    if frame != x_window:
        raise Failure(f"through AT-SPI the window covers {frame}, the X window {x_window}")
    for kind, name, control in program.controls():
        left, top, width, height = program.extents(control)
        if program.showing(control) and not (inside((left, top), frame) and
                                              inside((left + width - 1, top + height - 1), frame)):
            raise Failure(f"the {kind} {name!r} at {(left, top, width, height)} is cut off by the window {frame}")
    step(f"all controls lie within the window {frame}")


def png_rgba(path):
    """(width, height, RGBA bytes) of a PNG file, decoded by ImageMagick."""
    with open(path, "rb") as file:
        width, height = struct.unpack(">II", file.read(24)[16:24])
    pixels = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], stdout=subprocess.PIPE, check=True,
                            timeout=30).stdout
    return width, height, pixels


def window_icons(program):
    """{(width, height): ARGB cardinals} of the X window's _NET_WM_ICON, or {} when it has none."""
    from Xlib import X, display
    connection = display.Display(program.env["DISPLAY"])
    try:
        resource = connection.create_resource_object("window", int(program.window))
        prop = resource.get_full_property(connection.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
    finally:
        connection.close()
    values, icons = list(prop.value) if prop else [], {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        icons[(width, height)] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


def icon_difference(argb_pixels, rgba):
    """The largest difference in a channel between the window's ARGB cardinals and RGBA bytes."""
    worst = 0
    for index, argb in enumerate(argb_pixels):
        expected = rgba[index * 4:index * 4 + 4]
        shown = ((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, (argb >> 24) & 255)
        # Colours weighted by their opacity, as they show: Qt's premultiplied round trip blurs
        # the colour of nearly transparent pixels.
        worst = max(worst, abs(shown[3] - expected[3]),
                    *(abs(a * shown[3] - b * expected[3]) // 255 for a, b in zip(shown[:3], expected[:3])))
    return worst


def check_window_icon(program):
    """The X window carries the program's own icon in each of its sizes, so task bars and Alt+Tab
    show it uninstalled too, and pick the size they draw."""
    icons = window_icons(program)
    carried = {(width, height): (path, rgba) for path in ICON_PNGS for width, height, rgba in [png_rgba(path)]}
    if set(icons) != set(carried):
        raise Failure(f"_NET_WM_ICON holds the sizes {sorted(icons)}, expected those of the program's icons "
                      f"{sorted(carried)}")
    for size, (path, rgba) in sorted(carried.items()):
        worst = icon_difference(icons[size], rgba)
        if worst > 2:
            raise Failure(f"the {size[0]}x{size[1]} _NET_WM_ICON differs from {os.path.relpath(path, REPO)} "
                          f"by up to {worst} in a colour channel")
    step(f"_NET_WM_ICON holds the program's icons in {', '.join(f'{w}x{h}' for w, h in sorted(icons))}")


def scenario_calculate_and_close_by_frame(binary, desktop):
    program = Program(desktop, binary, "A")
    try:
        # Each is told apart, so that one missing feature does not hide another.
        failures = []
        for check in (check_screen_reader_view, check_controls_within_window, check_window_icon):
            try:
                check(program)
            except Failure as failure:
                step(f"A: FAILED: {failure}")
                failures.append(str(failure))
        if failures:
            raise Failure("; ".join(failures))
        program.activate()
        program.calculate("10000", "5", "90")
        result = program.copy_from(program.box("Zinsen"), EXPECTED_INTEREST)
        if result != EXPECTED_INTEREST:
            raise Failure(f"Zinsen shows {result!r}, expected {EXPECTED_INTEREST!r}")
        step(f"A: Zinsen shows {result!r}")
        program.close_by_frame()
        step("A: sent WM_DELETE_WINDOW")
        program.expect_exit_code_0("closing by the frame")
        program.expect_no_locale_warning()
    finally:
        program.stop()


def scenario_space_at_start_ends(binary, desktop):
    program = Program(desktop, binary, "B")
    try:
        # Without a window manager nothing activates a new window; a click on empty space does.
        program.activate()
        step("B: window is active")
        run("xdotool", "key", "space", env=program.env)
        step("B: pressed Space")
        program.expect_exit_code_0("Space right after start")
        program.expect_no_locale_warning()
    finally:
        program.stop()


if __name__ == "__main__":
    sys.exit(main([scenario_calculate_and_close_by_frame, scenario_space_at_start_ends], limit_s=120))
