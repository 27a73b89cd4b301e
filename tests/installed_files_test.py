#!/usr/bin/python3
"""Installs the build into a temporary prefix and checks that a desktop would find and accept it.

Usage: installed_files_test.py PATH-TO-CMAKE BUILD-DIR PROJECT-VERSION
"""

import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # keeps the source tree free of __pycache__
from tests.support.names import APP_ID, INSTALLED_FILES as EXPECTED_FILES, PROGRAM as BINARY
from tests.support.runner import Failure, require_tools, run_checks

# The id is given in reverse-DNS form with a capital letter, as desktops show it; AppStream only hints at that.
ACCEPTED_APPSTREAM_HINTS = {("P", "cid-contains-uppercase-letter"), ("I", "url-homepage-missing")}
# The project has no web site, and AppStream 1.0 warns where there is no homepage; that warning is the truth, and
# becomes a note. AppStream 0.16 has no such check and refuses to override a check it does not know.
HOMEPAGE_OVERRIDE = "--override=url-homepage-missing=info"
DESKTOP_ENTRY = {
    "Type": "Application",
    "Name": "Zinsberechnung",
    "Exec": BINARY,
    "Icon": APP_ID,
    "Terminal": "false",
    "Categories": "Office;Finance;",
}
TOOLS = {"desktop-file-validate": "desktop-file-utils", "appstreamcli": "appstream"}


def run(*args):
    """Runs a command with a bound on its time; returns (exit code, stdout and stderr together)."""
    try:
        result = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure(f"{' '.join(args)} did not finish within 30 s") from None
    return result.returncode, result.stdout.decode(errors="replace")


def installed_files(prefix):
    found = set()
    for folder, _, files in os.walk(prefix):
        found.update(os.path.relpath(os.path.join(folder, name), prefix) for name in files)
    return found


def desktop_entry(path):
    entry, group = {}, None
    with open(path, encoding="utf-8") as file:
        for line in file:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key.strip()] = value.strip()
    return entry


def png_size(path):
    with open(path, "rb") as file:
        head = file.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise Failure(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def check_file_places(prefix):
    found = installed_files(prefix)
    if found != EXPECTED_FILES:
        raise Failure(f"installed files differ; missing: {sorted(EXPECTED_FILES - found)}, "
                      f"unexpected: {sorted(found - EXPECTED_FILES)}")
    if not os.access(os.path.join(prefix, "bin", BINARY), os.X_OK):
        raise Failure(f"bin/{BINARY} is not executable")
    print(f"ok: the {len(found)} files sit where a desktop looks for them")


def check_desktop_entry(prefix):
    path = os.path.join(prefix, "share/applications", f"{APP_ID}.desktop")
    code, said = run("desktop-file-validate", path)
    if code != 0 or said.strip():
        raise Failure(f"desktop-file-validate exited with {code}: {said.strip()}")
    entry = desktop_entry(path)
    wrong = {key: entry.get(key) for key, value in DESKTOP_ENTRY.items() if entry.get(key) != value}
    if wrong:
        raise Failure(f"desktop entry has {wrong}, expected {({key: DESKTOP_ENTRY[key] for key in wrong})}")
    if not entry.get("Comment"):
        raise Failure("desktop entry has no Comment")
    print("ok: desktop entry validates and starts the installed program with its icon")


def check_icons(prefix):
    png = os.path.join(prefix, "share/icons/hicolor/48x48/apps", f"{APP_ID}.png")
    if png_size(png) != (48, 48):
        raise Failure(f"the 48x48 icon is {png_size(png)[0]}x{png_size(png)[1]}")
    svg = os.path.join(prefix, "share/icons/hicolor/scalable/apps", f"{APP_ID}.svg")
    try:
        root = ElementTree.parse(svg).getroot()
    except ElementTree.ParseError as problem:
        raise Failure(f"the scalable icon is not well-formed XML: {problem}") from None
    if root.tag != "{http://www.w3.org/2000/svg}svg":
        raise Failure(f"the scalable icon's root element is {root.tag}, not an SVG")
    print("ok: icons are a 48x48 PNG and an SVG")


def appstream_findings(output):
    """(severity, tag) of each finding in appstreamcli's report, from lines such as 'W: some.id:3: some-tag'."""
    return {(match.group(1), match.group(2))
            for match in re.finditer(r"^\s*([EWIP]): \S+ (\S+)\s*$", output, re.MULTILINE)}


def check_metainfo(prefix, version):
    path = os.path.join(prefix, "share/metainfo", f"{APP_ID}.metainfo.xml")
    _, version_said = run("appstreamcli", "--version")
    override = () if re.search(r"version: 0\.", version_said) else (HOMEPAGE_OVERRIDE,)
    for args in (("validate", "--no-net", "--pedantic", *override, path),
                 ("validate-tree", "--no-net", "--pedantic", *override, prefix)):
        code, said = run("appstreamcli", *args)
        unexpected = {f"{severity}: {tag}" for severity, tag in appstream_findings(said)
                      if (severity, tag) not in ACCEPTED_APPSTREAM_HINTS}
        if code != 0 or unexpected:
            raise Failure(f"appstreamcli {args[0]} exited with {code}, findings {sorted(unexpected)}: {said.strip()}")
    component = ElementTree.parse(path).getroot()
    facts = {
        "id": component.findtext("id"),
        "launchable": component.findtext("launchable[@type='desktop-id']"),
        "binary": component.findtext("provides/binary"),
        "newest release": component.find("releases/release").get("version"),
        # The project has no web site: a software centre would offer any link here as dead.
        "web addresses": [element.text.strip() for element in component.iter()
                          if re.match(r"\s*https?:", element.text or "")],
    }
    expected = {
        "id": APP_ID,
        "launchable": f"{APP_ID}.desktop",
        "binary": BINARY,
        "newest release": version,
        "web addresses": [],
    }
    if facts != expected:
        raise Failure(f"metainfo says {facts}, expected {expected}")
    print(f"ok: metainfo validates, names the desktop entry and the binary, newest release {version}")


def checks(arguments, prefix):
    cmake, build_dir, version = arguments
    require_tools(TOOLS)
    code, said = run(cmake, "--install", build_dir, "--prefix", prefix)
    if code != 0:
        raise Failure(f"cmake --install exited with {code}: {said.strip()}")
    check_file_places(prefix)
    check_desktop_entry(prefix)
    check_icons(prefix)
    check_metainfo(prefix, version)


if __name__ == "__main__":
    sys.exit(run_checks(checks, "PATH-TO-CMAKE BUILD-DIR PROJECT-VERSION", argument_counts=(3,),
                        work_dir_prefix="zins-install-"))
