"""The resources of the Windows program, read back from the exe: every one tagged German (Germany), as
the version's strings are, and a manifest that Windows can read and that says the program runs as its
user, was made for Windows 10 and 11, and scales to each monitor's DPI itself. Needs no wine.

Usage: python3 -m tests.windows.resources_test PATH-TO-ZINSBERECHNUNG.EXE
"""

import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

from tests.support.runner import Failure, run_checks, step

GERMAN = 0x0407
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
# The one ID Windows 10 and Windows 11 both answer to.
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"


def resources(pe):
    """[(type, name, language, data)] of the resource section of the PE file `pe` (bytes): the three levels
    of its directory are type, name and language."""
    header = struct.unpack_from("<I", pe, 0x3C)[0]
    if pe[header:header + 4] != b"PE\0\0":
        raise Failure("no PE file")
    sections, optional_size = struct.unpack_from("<H", pe, header + 6)[0], struct.unpack_from("<H", pe, header + 20)[0]
    table = header + 24 + optional_size
    for index in range(sections):
        entry = table + 40 * index
        if pe[entry:entry + 8].rstrip(b"\0") == b".rsrc":
            address, _, raw = struct.unpack_from("<III", pe, entry + 12)
            break
    else:
        raise Failure("the exe has no resource section")

    def identifier(value):
        if not value & 0x80000000:
            return value
        at = raw + (value & 0x7FFFFFFF)
        length = struct.unpack_from("<H", pe, at)[0]
        return pe[at + 2:at + 2 + 2 * length].decode("utf-16-le")

    def walk(offset, path):
        named, numbered = struct.unpack_from("<HH", pe, raw + offset + 12)
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", pe, raw + offset + 16 + 8 * index)
            if target & 0x80000000:
                yield from walk(target & 0x7FFFFFFF, path + (identifier(name),))
            else:
                data_address, size = struct.unpack_from("<II", pe, raw + target)
                start = data_address - address + raw
                yield (*path, identifier(name), pe[start:start + size])

    return list(walk(0, ()))


def exe_resources(exe):
    with open(exe, "rb") as file:
        found = resources(file.read())
    if any(len(entry) != 4 for entry in found):
        raise Failure(f"the exe's resource directory is not type, name, language: {[entry[:-1] for entry in found]}")
    return found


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
    found = exe_resources(exe)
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
    sys.exit(run_checks(checks, "PATH-TO-ZINSBERECHNUNG.EXE", limit_s=120, say=step))
