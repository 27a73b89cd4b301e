"""Scratch folders, removed only while nothing is mounted inside them: shutil.rmtree would go into a mount
(a bound /dev, say) and delete what it shows."""

import contextlib
import os
import re
import shutil
import sys
import tempfile


def mounts_under(path):
    """The mount points at and under the absolute `path`; /proc/mounts writes a space as \\040, a backslash as
    \\134."""
    with open("/proc/mounts", encoding="utf-8", errors="surrogateescape") as mounts:
        points = [re.sub(r"\\([0-7]{3})", lambda code: chr(int(code.group(1), 8)), line.split()[1])
                  for line in mounts if line.strip()]
    return [point for point in points if point == path or point.startswith(path.rstrip("/") + "/")]


def remove_tree(path):
    """Removes the folder `path` with all it holds, unless something is mounted inside it: then it says so on
    stderr and leaves the folder as it is. Returns whether the folder is gone."""
    path = os.path.realpath(path)
    mounted = mounts_under(path)
    if mounted:
        print(f"left {path} in place, not removed: mounted inside it: {', '.join(mounted)}", file=sys.stderr)
        return False
    shutil.rmtree(path, ignore_errors=True)
    return not os.path.lexists(path)


@contextlib.contextmanager
def scratch_folder(prefix):
    """A new temporary folder for the `with` block, removed with remove_tree after it."""
    path = tempfile.mkdtemp(prefix=prefix)
    try:
        yield path
    finally:
        remove_tree(path)
