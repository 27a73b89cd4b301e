"""A dark colour scheme through qt6ct, in a private configuration."""

import os

from tests.support.runner import require_tools


# qt6ct's dark colour scheme, whose text colour is near white.
DARK_SCHEME = "/usr/share/qt6ct/colors/darker.conf"


def dark_scheme_settings(work_dir):
    """A private qt6ct configuration in `work_dir` that selects the dark scheme, and the environment that reads it."""
    require_tools({"qt6ct": "qt6ct"}, files={DARK_SCHEME: "qt6ct"})
    config_home = os.path.join(work_dir, "config")
    os.makedirs(os.path.join(config_home, "qt6ct"))
    with open(os.path.join(config_home, "qt6ct", "qt6ct.conf"), "w", encoding="utf-8") as conf:
        conf.write(f"[Appearance]\ncolor_scheme_path={DARK_SCHEME}\ncustom_palette=true\n")
    return {"XDG_CONFIG_HOME": config_home, "QT_QPA_PLATFORMTHEME": "qt6ct"}
