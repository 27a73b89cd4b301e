"""What the program is called, shows and installs, as desktops and packages know it."""

import os
import re

from tests.support.runner import Failure

PROGRAM = "zinsberechnung"
TITLE = "Zinsberechnung"
APP_ID = "org.zinsberechnung.Zinsberechnung"
MANUAL_PAGE = f"share/man/man1/{PROGRAM}.1.gz"
CHANGELOG = f"share/doc/{PROGRAM}/changelog.gz"
# Relative to the installation prefix.
INSTALLED_FILES = {
    f"bin/{PROGRAM}",
    f"share/applications/{APP_ID}.desktop",
    f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    f"share/icons/hicolor/48x48/apps/{APP_ID}.png",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/doc/{PROGRAM}/copyright",
    CHANGELOG,
    MANUAL_PAGE,
}


def client_size():
    """The window's client area, (width, height), as window/form_style.h gives it to the program."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "window", "form_style.h")
    with open(path, encoding="utf-8") as header:
        found = re.search(r"kClientSize\{(\d+), (\d+)\}", header.read())
    if found is None:
        raise Failure(f"{path} gives no kClientSize")
    return int(found[1]), int(found[2])
