#!/usr/bin/env bash
# Enters a fresh system made by scripts/fresh_debian.sh and runs a command in it. Run only as the first process
# of a private mount and process namespace (unshare --mount --propagation private --pid --fork), which
# fresh_debian.sh makes for every command: the mounts below then exist in that namespace alone, the host's mount
# table never shows them, and they end with the command. Nothing is ever unmounted or removed here.
#
# Usage: enter_system.sh ROOT ROOT-IS-MOUNT-POINT(yes|no) ARCHIVES WINDOWS-CACHE UID COMMAND...
set -euo pipefail
root=$1 own_mount=$2 archives=$3 windows_cache=$4 uid=$5
shift 5

if [ "$(findmnt --noheadings --output PROPAGATION --target / 2>/dev/null)" != private ] \
    || [ "$$" -ne 1 ]; then
    echo "enter_system.sh: not the first process of a private mount and process namespace; nothing mounted" >&2
    exit 1
fi
# A root that is a mount of its own, as on a booted system, or a plain chroot's, which is none (as pbuilder's).
if [ "$own_mount" = yes ]; then
    mount --bind "$root" "$root"
fi
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
# What the systems of a release share: the downloaded packages, and Qt for Windows, keyed by version and compiler.
mount --bind "$archives" "$root/var/cache/apt/archives"
mkdir -p "$root/var/cache/zinsberechnung-windows"
mount --bind "$windows_cache" "$root/var/cache/zinsberechnung-windows"

userspec=()
if [ "$uid" -ne 0 ]; then
    userspec=(--userspec="$uid:$uid")
fi
exec chroot "${userspec[@]}" "$root" "$@"
