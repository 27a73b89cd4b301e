#!/usr/bin/python3
"""Checks the repository's Markdown files: every relative link, and every picture, leads to a file or
folder that is there (with its #anchor, to a heading of that file), and the folder table of docs/layout.md
names every top-level folder of the repository. Prints each fault and exits with 1 if there is one.

Used by scripts/test.sh among its static checks.

Usage: check_links.py REPOSITORY
"""

import os
import re
import subprocess
import sys

# [text](target) and ![text](target), the target up to a blank or the closing parenthesis; code spans are
# taken out first, so that a link written as an example in one counts for nothing.
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
CODE_SPAN = re.compile(r"`[^`]*`")
LAYOUT = "docs/layout.md"


def project_files(root):
    """The repository's files, relative to its folder: those git tracks or would track (not ignored), so a new
    page is checked before its first commit; outside a clone, every file but the build folder's."""
    listing = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                             capture_output=True)
    if listing.returncode == 0:
        return [name for name in listing.stdout.decode().split("\0") if name]
    files = []
    for folder, folders, names in os.walk(root):
        if folder == root and "build" in folders:
            folders.remove("build")
        files += [os.path.relpath(os.path.join(folder, name), root) for name in names]
    return files


def anchors_of(path):
    """The anchors of a Markdown file's headings, as GitHub and GitLab make them."""
    anchors = set()
    in_code = False
    with open(path, encoding="utf-8") as text:
        for line in text:
            if line.startswith("```"):
                in_code = not in_code
            elif not in_code and line.startswith("#"):
                title = line.lstrip("#").strip().lower()
                anchors.add(re.sub(r"[^\w\- ]", "", title).replace(" ", "-"))
    return anchors


def link_faults(root, name):
    faults = []
    in_code = False
    with open(os.path.join(root, name), encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            if line.startswith("```"):
                in_code = not in_code
                continue
            if in_code:
                continue
            for target in LINK.findall(CODE_SPAN.sub("", line)):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue  # a URL, which this check does not fetch
                path, _, anchor = target.partition("#")
                resolved = os.path.normpath(os.path.join(os.path.dirname(os.path.join(root, name)), path)) \
                    if path else os.path.join(root, name)
                where = f"{name}:{number}: {target}"
                if not os.path.exists(resolved):
                    faults.append(f"{where}: no such file or folder")
                elif anchor and resolved.endswith(".md") and anchor not in anchors_of(resolved):
                    faults.append(f"{where}: {os.path.relpath(resolved, root)} has no heading for #{anchor}")
    return faults


def layout_faults(root, files):
    folders = sorted({name.split("/", 1)[0] for name in files if "/" in name})
    with open(os.path.join(root, LAYOUT), encoding="utf-8") as text:
        named = set(re.findall(r"^\| `([^`/]+)/` \|", text.read(), re.MULTILINE))
    return [f"{LAYOUT}: its table names no row for the top-level folder {folder}/" for folder in folders
            if folder not in named] + \
        [f"{LAYOUT}: its table names {folder}/, which the repository has not" for folder in sorted(named)
         if folder not in folders]


def main():
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} REPOSITORY", file=sys.stderr)
        return 2
    root = sys.argv[1]
    files = project_files(root)
    pages = [name for name in files if name.endswith(".md")]
    faults = [fault for name in pages for fault in link_faults(root, name)] + layout_faults(root, files)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"links: every relative link of {len(pages)} Markdown files resolves, and {LAYOUT} names every "
          "top-level folder")
    return 0


if __name__ == "__main__":
    sys.exit(main())
