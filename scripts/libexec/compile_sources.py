#!/usr/bin/python3
"""Prints the build folder and the source file, tab-separated, of each compile command of a build
whose file, taken from the repository's folder, matches a regular expression.

Used by scripts/lib/checks.sh and clazy.sh, which run their analysers file by file.

Usage: compile_sources.py REPOSITORY BUILD-FOLDER REGEX
"""

import json
import os
import re
import sys


def main():
    if len(sys.argv) != 4:
        print(f"usage: {sys.argv[0]} REPOSITORY BUILD-FOLDER REGEX", file=sys.stderr)
        return 2
    root, build, pattern = sys.argv[1:]
    commands = os.path.join(build, "compile_commands.json")
    try:
        with open(commands, encoding="utf-8") as file:
            files = {entry["file"] for entry in json.load(file)}
    except FileNotFoundError:
        print(f"{commands} is missing: the build in {build} has not been configured", file=sys.stderr)
        return 1
    for file in sorted(files):
        if re.search(pattern, os.path.relpath(file, root)):
            print(f"{build}\t{file}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
