#!/usr/bin/python3
"""The start-up bench's reference, bench/bare_window, against the real zinsberechnung: each is run in
the same private X server and met as a user and a screen reader meet it. The bare window must show
the program's first frame pixel for pixel, before and after it is clicked into, offer the same
controls (role, name, place and states through AT-SPI) in the same focus order, and carry no window
icon, the one thing of the program's own that a window shows before any click.

Usage: BARE_WINDOW=PATH-TO-BARE_WINDOW bare_window_test.py PATH-TO-ZINSBERECHNUNG
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.real_window import Failure, main, Program, pyatspi, run, step
from tests.support.x11 import window_geometry

# More Tab presses than the window has controls that take the focus, so the order comes round.
TAB_PRESSES = 6


def settled_pixels(desktop, geometry, seconds=5):
    """The window's pixels once two grabs in a row agree, so that no repaint is caught half done."""
    deadline = time.monotonic() + seconds
    previous = desktop.screenshot(*geometry)
    while time.monotonic() < deadline:
        time.sleep(0.1)
        current = desktop.screenshot(*geometry)
        if current == previous:
            return current
        previous = current
    raise Failure(f"the window's pixels kept changing for {seconds} s")


def has_window_icon(program):
    from Xlib import X, display
    connection = display.Display(program.env["DISPLAY"])
    try:
        resource = connection.create_resource_object("window", int(program.window))
        return resource.get_full_property(connection.intern_atom("_NET_WM_ICON"), X.AnyPropertyType) is not None
    finally:
        connection.close()


def accessible_controls(program):
    """(role, name, place within the window, states) of each control, in the window's order."""
    frame_left, frame_top, _, _ = program.extents(program.frame)
    controls = []
    for role, name, control in program.controls():
        control.clear_cache()
        left, top, width, height = program.extents(control)
        place = (left - frame_left, top - frame_top, width, height) if width > 0 else (0, 0, width, height)
        states = sorted(pyatspi().stateToString(state) for state in control.getState().getStates())
        controls.append((role, name, place, states))
    return controls


def focused(program):
    """The role and name of the control with the keyboard focus, as a screen reader would tell it."""
    holders = []
    for role, name, control in program.controls():
        control.clear_cache()
        if control.getState().contains(pyatspi().STATE_FOCUSED):
            holders.append((role, name))
    return holders[0] if len(holders) == 1 else ("none or several", repr(holders))


def focus_order(program):
    """Where the focus starts, and where each Tab press takes it."""
    order = [focused(program)]
    for _ in range(TAB_PRESSES):
        run("xdotool", "key", "Tab", env=program.env)
        previous = order[-1]
        deadline = time.monotonic() + 2
        while (now := focused(program)) == previous and time.monotonic() < deadline:
            time.sleep(0.02)
        order.append(now)
    return order


def what_is_seen(desktop, binary, label):
    """Everything this test compares, of one run of `binary`; the run ends by the window's frame."""
    program = Program(desktop, binary, label)
    try:
        geometry = window_geometry(desktop.env, program.window)
        # The pointer stays off the window, so that no control is drawn hovered.
        run("xdotool", "mousemove", "1023", "767", env=desktop.env)
        seen = {"size": geometry[2:], "first frame": settled_pixels(desktop, geometry),
                "controls": accessible_controls(program), "icon": has_window_icon(program)}
        program.activate()
        seen["frame once clicked into"] = settled_pixels(desktop, geometry)
        seen["focus order"] = focus_order(program)
        step(f"{label}: {geometry[2]}x{geometry[3]}, {len(seen['controls'])} controls, focus order "
             f"{' > '.join(name for _, name in seen['focus order'])}, window icon: {seen['icon']}")
        program.close_by_frame()
        program.expect_exit_code_0("closing by the frame")
        return seen
    finally:
        program.stop()


def differing_pixels(ours, bare):
    return sum(a != b for row_ours, row_bare in zip(ours, bare) for a, b in zip(row_ours, row_bare))


def scenario_bare_window_is_the_first_frame(binary, desktop):
    bare_binary = os.environ.get("BARE_WINDOW", "")
    if not os.access(bare_binary, os.X_OK):
        raise Failure(f"BARE_WINDOW names no executable: {bare_binary!r}")
    ours = what_is_seen(desktop, binary, "program")
    bare = what_is_seen(desktop, bare_binary, "bare")
    if not ours["icon"]:
        raise Failure("the program's window carries no icon, so this test would not see one on the bare window")

    wrong = []
    if bare["size"] != ours["size"]:
        wrong.append(f"the bare window is {bare['size']}, the program's {ours['size']}")
    for state in ("first frame", "frame once clicked into"):
        if bare["size"] == ours["size"] and (count := differing_pixels(ours[state], bare[state])):
            wrong.append(f"{count} pixels differ in the {state}")
    if bare["controls"] != ours["controls"]:
        only_bare = [c for c in bare["controls"] if c not in ours["controls"]]
        only_ours = [c for c in ours["controls"] if c not in bare["controls"]]
        wrong.append(f"through AT-SPI the controls differ: only the bare window has {only_bare}, "
                     f"only the program {only_ours}")
    if bare["focus order"] != ours["focus order"]:
        wrong.append(f"the focus goes {bare['focus order']} in the bare window, {ours['focus order']} in the program")
    if bare["icon"]:
        wrong.append("the bare window carries a window icon, which is the program's own")
    if wrong:
        raise Failure("; ".join(wrong))
    step("the bare window shows the program's first frame, controls and focus order, without its icon")


if __name__ == "__main__":
    sys.exit(main([scenario_bare_window_is_the_first_frame], limit_s=90))
