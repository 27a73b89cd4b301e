"""The resources of the Windows program, read back from the exe: every one tagged German (Germany), as
the version's strings are, and a manifest that Windows can read and that says the program runs as its
user, was made for Windows 10 and 11, and scales to each monitor's DPI itself. Needs no wine.

Usage: python3 -m tests.windows.resources_test PATH-TO-ZINSBERECHNUNG.EXE
"""

import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

from tests.support.runner import Failure, require_tools, run_checks, step

WINDRES = "x86_64-w64-mingw32-windres"
GERMAN = 0x0407
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
# The one ID Windows 10 and Windows 11 both answer to.
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"


def read_id(data, offset):
    """A type or name of a .res header, a number or a string, and the offset after it."""
    if data[offset:offset + 2] == b"\xff\xff":
        return struct.unpack_from("<H", data, offset + 2)[0], offset + 4
    end = offset
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[offset:end].decode("utf-16-le"), end + 2


def resources(res):
    """[(type, name, language, data)] of a .res file."""
    found, offset = [], 0
    while offset + 8 <= len(res):
        data_size, header_size = struct.unpack_from("<II", res, offset)
        kind, at = read_id(res, offset + 8)
        name, at = read_id(res, at)
        at += -at % 4
        language = struct.unpack_from("<H", res, at + 6)[0]
        data = res[offset + header_size:offset + header_size + data_size]
        if header_size and (data_size or kind != 0):  # the first entry of a .res file is an empty marker
            found.append((kind, name, language, data))
        offset += header_size + data_size
        offset += -offset % 4
    return found


def exe_resources(exe, work_dir):
    res = os.path.join(work_dir, "resources.res")
    result = subprocess.run([WINDRES, "-J", "coff", "-i", exe, "-O", "res", "-o", res], capture_output=True,
                            stdin=subprocess.DEVNULL, timeout=60)
    if result.returncode != 0:
        raise Failure(f"{WINDRES} could not read the resources of {exe}: {result.stderr.decode(errors='replace')}")
    with open(res, "rb") as file:
        return resources(file.read())


def check_manifest(text):
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        raise Failure(f"the manifest is no well-formed XML ({error}): {text!r}") from None
    if root.tag != f"{{{ASM_V1}}}assembly":
        raise Failure(f"the manifest's root is {root.tag}, not an assembly of {ASM_V1}")
    level = root.findall(f".//{{{ASM_V3}}}requestedExecutionLevel")
    if [element.get("level") for element in level] != ["asInvoker"]:
        raise Failure(f"the manifest's execution level is {[element.attrib for element in level]}, not asInvoker")
    systems = [element.get("Id", "").lower() for element in
               root.findall(f"{{{COMPATIBILITY}}}compatibility/{{{COMPATIBILITY}}}application/"
                            f"{{{COMPATIBILITY}}}supportedOS")]
    if WINDOWS_10_AND_11 not in systems:
        raise Failure(f"the manifest names no Windows 10 and 11 among its systems: {systems}")
    settings = f"{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings/"
    awareness = [element.text for element in root.findall(f"{settings}{{{SETTINGS_2016}}}dpiAwareness")]
    if len(awareness) != 1 or awareness[0].split(",")[0].strip() != "PerMonitorV2":
        raise Failure(f"the manifest's dpiAwareness is {awareness}, not PerMonitorV2 first")
    # What Windows before 10's version 1703 reads instead: per monitor on 8.1, the system's DPI before.
    fallback = [element.text for element in root.findall(f"{settings}{{{SETTINGS_2005}}}dpiAware")]
    if [value.strip().lower() for value in fallback] != ["true/pm"]:
        raise Failure(f"the manifest's dpiAware fallback is {fallback}, not true/pm")
    step(f"manifest: asInvoker, Windows 10 and 11, dpiAwareness {awareness[0]!r}, dpiAware {fallback[0]!r}")


def checks(arguments, work_dir):
    exe = os.path.abspath(arguments[0])
    if not os.path.isfile(exe):
        raise Failure(f"{exe} is no file")
    require_tools({WINDRES: "binutils-mingw-w64-x86-64"})
    found = exe_resources(exe, work_dir)
    kinds = {kind for kind, _, _, _ in found}
    for kind, what in ((RT_ICON, "icon"), (RT_GROUP_ICON, "icon group"), (RT_VERSION, "version"),
                       (RT_MANIFEST, "manifest")):
        if kind not in kinds:
            raise Failure(f"the exe has no {what} resource (type {kind}); it has {sorted(kinds, key=str)}")
    other = [(kind, name, f"{language:#06x}") for kind, name, language, _ in found if language != GERMAN]
    if other:
        raise Failure(f"resources not tagged German (0x0407): {other}")
    step(f"{len(found)} resources, each tagged German (0x0407)")
    manifests = [(name, data) for kind, name, _, data in found if kind == RT_MANIFEST]
    # Windows reads an exe's manifest from ID 1 only.
    if [name for name, _ in manifests] != [1]:
        raise Failure(f"the manifests are {[name for name, _ in manifests]}, expected one with ID 1")
    check_manifest(manifests[0][1])


if __name__ == "__main__":
    sys.exit(run_checks(checks, "PATH-TO-ZINSBERECHNUNG.EXE", limit_s=120, work_dir_prefix="zins-resources-",
                        say=step))
