#!/usr/bin/env bash
# Enters a fresh system made by scripts/fresh_debian.sh and runs a command in it as the given user of the
# system, with the environment of a plain login. Run only as the first process of a private mount and process
# namespace (unshare --mount --propagation private --pid --fork), which fresh_debian.sh makes for every command,
# in a user namespace of its own where the machine allows one: the mounts below then exist in that namespace
# alone, the host's mount table never shows them, and they end with the command. Nothing is ever unmounted or
# removed here.
#
# Of this process's environment only DISPLAY, CI and ZINS_SKIP_STAGES reach the command, where they are set.
#
# Usage: enter_system.sh ROOT ROOT-IS-MOUNT-POINT(yes|no) ARCHIVES WINDOWS-CACHE SOURCE USER COMMAND...
set -euo pipefail
root=$1 own_mount=$2 archives=$3 windows_cache=$4 source=$5 user=$6
shift 6

if [ "$(findmnt --noheadings --output PROPAGATION --target / 2>/dev/null)" != private ] \
    || [ "$$" -ne 1 ]; then
    echo "enter_system.sh: not the first process of a private mount and process namespace; nothing mounted" >&2
    exit 1
fi
# The user's numbers and home from the system's own passwd, which chroot would not read.
if ! IFS=: read -r _ _ uid gid _ home _ < <(grep "^$user:" "$root/etc/passwd"); then
    echo "enter_system.sh: the system $root has no user $user" >&2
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
# The commit under test, as a git bundle to clone from; read only.
mount --bind -o ro "$source" "$root/mnt"

environment=(HOME="$home" USER="$user" LOGNAME="$user" TERM=dumb LANG=C.UTF-8
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
for name in DISPLAY CI ZINS_SKIP_STAGES; do
    if [ -n "${!name:-}" ]; then
        environment+=("$name=${!name}")
    fi
done
userspec=()
if [ "$uid" -ne 0 ]; then
    userspec=(--userspec="$uid:$gid")
fi
exec env -i "${environment[@]}" chroot "${userspec[@]}" "$root" "$@"
