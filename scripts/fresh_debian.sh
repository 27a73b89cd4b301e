#!/usr/bin/env bash
# Tries the README's two commands and the Debian package as a newcomer meets them, on fresh minimal
# systems of each supported Debian release, with nothing installed by hand. The systems come from
# Debian's own tools: mmdebstrap makes each release's base once (minbase, plus git and sudo, and a
# user "tester" who may use sudo), and every run unpacks a copy of it. For each release, from a clone
# of the commit under test (HEAD):
#   1. scripts/run.sh as tester, in a private Xvfb: it installs, builds, shows the window;
#   2. a plain cmake build there, with only the program's packages, builds the program;
#   3. CI=true scripts/test.sh as the system's root, in a clone of its own: every test and check
#      (those named in the release's ZINS_SKIP_STAGES below run on the other release);
#   4. in a second fresh system, the Debian source and binary package as the README builds them
#      (apt-get build-dep, then dpkg-buildpackage as tester), after a first build without the
#      tests' packages in another folder, whose .deb files must be the same byte for byte; reprotest
#      builds it twice more under its variations; lintian on both packages, and autopkgtest against the
#      built package;
#   5. piuparts: the package installs into a fresh system and purges leaving nothing.
#
# Root only where it is needed, as in sbuild's and autopkgtest's unshare modes: the systems are made (mmdebstrap
# --mode=unshare), unpacked, entered and removed by the unprivileged user zins-fresh, in user namespaces that map
# the systems' root and users onto that user and its subordinate ids (/etc/subuid, /etc/subgid). A system's root
# is no root of this machine: nothing run inside may write more of this machine's files than zins-fresh may.
# The X server and the clones (by tester, from a git bundle of the commit) run unprivileged too. This machine's
# root installs the packages the script needs here, makes zins-fresh with its ids, and runs piuparts, whose
# system must hold its own device nodes in /dev (piuparts binds none of this machine's there), which no user
# namespace may make. Where the machine allows no user namespace (a container may forbid them), the script says
# so and does all as root, with the systems' root this machine's own.
# Every command in a system runs in a mount and process namespace of its own (scripts/libexec/enter_system.sh):
# its mounts never reach this machine's mount table and end with it, as does whatever it started.
#
# Needs root. Keeps each release's base and the downloaded .deb files between runs in $ZINS_FRESH_CACHE
# (default /var/cache/zinsberechnung-fresh), in its folder zins-fresh, owned by that user; nothing built from
# the project is kept. Qt for Windows, which scripts/test.sh builds on Debian 13, is kept in $ZINS_WINDOWS_CACHE,
# which the systems' root must be able to write: by default the cache's folder zins-fresh/windows (as root, this
# machine's own /var/cache/zinsberechnung-windows, shared with its own builds).
#
# Usage: scripts/fresh_debian.sh [RELEASE...]   (default: bookworm trixie, i.e. Debian 12 and 13)
set -euo pipefail
# A function whose output is taken with $(...), such as new_system, stops at its first failure too.
shopt -s inherit_errexit
# shellcheck source-path=SCRIPTDIR source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

cache=${ZINS_FRESH_CACHE:-/var/cache/zinsberechnung-fresh}
mirror=${ZINS_DEBIAN_MIRROR:-http://deb.debian.org/debian}
fresh_user=zins-fresh
# Enough subordinate ids for every user and group a Debian system has (nobody is 65534).
subordinate_count=65536

# The checks that the release-independent part of scripts/test.sh runs once, on one release: the
# cross-architecture tests on Debian 12, clang-tidy with Debian 13's newer clang-tidy 19. Run by hand,
# scripts/test.sh runs them all.
declare -A skipped_stages=([bookworm]=clang-tidy [trixie]=cross)
# The systems of Debian 13 are plain chroots, whose root is no mount point, as pbuilder's is; Debian 12's
# have a root of their own, as a booted system has, so the scripts' test of mount handling runs there.
declare -A root_is_mount_point=([bookworm]=yes [trixie]=no)

# How the systems are made and run, set by choose_how_systems_run: the command that becomes zins-fresh, the
# options of unshare that add its user namespace, mmdebstrap's mode, and where the bases, the downloaded
# packages and Qt for Windows are kept. As root, all of them this machine's root's.
unprivileged=()
user_namespace=()
base_mode=root
state=$cache
windows_cache=${ZINS_WINDOWS_CACHE:-/var/cache/zinsberechnung-windows}

# Each stage says when it starts and, at the end, how long it took; the summary lists them all.
stage_times=()
stage_started=
stage_name=
stage_begin() {
    stage_name=$1
    stage_started=$SECONDS
    printf '\n==== %s ====\n' "$stage_name"
}
stage_end() {
    local took=$((SECONDS - stage_started))
    stage_times+=("$(printf '%5d s  %s' "$took" "$stage_name")")
    printf '==== %s: done in %d s ====\n' "$stage_name" "$took"
}

# The releases, each a process group of its own.
release_pids=()
cleanup() {
    local pid
    # A second signal must not cut the cleanup short.
    trap '' INT TERM
    # Only the groups of releases still running: bash reaps a child as it ends, and a reaped one's number
    # may be another process's by now.
    for pid in $(jobs -rp); do
        if [[ " ${release_pids[*]} " == *" $pid "* ]]; then
            kill -TERM -- "-$pid" 2>/dev/null || true
        fi
    done
    wait || true
    # No mount of a system is in this machine's mount table, so the removal cannot reach beyond the work
    # folder; remove_tree checks that all the same. Root's: piuparts leaves root's files there too.
    if [ -n "${work:-}" ]; then
        remove_tree "$work"
    fi
}

# Waits for the releases' process groups, given by their ids, in the order they end; fails as soon as one
# fails. Which are still running, bash's own table of this script's jobs says: an id that bash has reaped
# may belong to another process by now. Polled, since bash's wait -n forgets a job that ended while the
# script was elsewhere.
wait_for_releases() {
    local running=("$@") pid jobs_running still
    while [ ${#running[@]} -ne 0 ]; do
        sleep 2
        jobs_running=" $(jobs -rp | tr '\n' ' ') "
        still=()
        for pid in "${running[@]}"; do
            if [[ $jobs_running == *" $pid "* ]]; then
                still+=("$pid")
            elif ! wait "$pid"; then
                return 1
            fi
        done
        running=("${still[@]}")
    done
}

# The first id of this machine's that no block in the given file of subordinate ids (/etc/subuid or
# /etc/subgid) holds, and no lower than the first that useradd would give (SUB_UID_MIN, SUB_GID_MIN).
first_free_subordinate_id() {
    if [ ! -f "$1" ]; then
        echo 100000
        return
    fi
    awk -F: 'BEGIN { free = 100000 } NF == 3 && $2 + $3 > free { free = $2 + $3 } END { print free }' "$1"
}

# The user zins-fresh: a system user without a login or a home, with a block of subordinate user and group ids
# of its own, onto which its user namespaces map the systems' users. Made once.
ensure_fresh_user() {
    if ! getent passwd "$fresh_user" >/dev/null; then
        useradd --system --user-group --home-dir /nonexistent --no-create-home --shell /usr/sbin/nologin \
            --comment "fresh Debian systems of scripts/fresh_debian.sh" "$fresh_user"
        echo "Made the user $fresh_user, who makes and runs the fresh systems"
    fi
    local kind first groups
    for kind in uid gid; do
        groups=()
        if [ "$kind" = gid ]; then
            groups=(-g)
        fi
        if ! getsubids "${groups[@]}" "$fresh_user" >/dev/null 2>&1; then
            first=$(first_free_subordinate_id "/etc/sub$kind")
            usermod "--add-sub${kind}s" "$first-$((first + subordinate_count - 1))" "$fresh_user"
            echo "Gave $fresh_user the subordinate ${kind}s $first-$((first + subordinate_count - 1))"
        fi
    done
}

# In a user namespace of zins-fresh where the machine allows one (it may, for one, forbid them inside a
# container), otherwise as root, as the only way left; says which.
choose_how_systems_run() {
    ensure_fresh_user
    local as_fresh_user=(setpriv --reuid="$fresh_user" --regid="$fresh_user" --init-groups env HOME="$work")
    local namespace=(--user --map-auto --map-root-user) refusal
    if ! refusal=$("${as_fresh_user[@]}" unshare "${namespace[@]}" true 2>&1); then
        echo "This machine gives $fresh_user no user namespace (${refusal:-no reason given}): the systems are made" \
            "and run as root, their root this machine's own."
        mkdir -p "$windows_cache"
        return 0
    fi
    unprivileged=("${as_fresh_user[@]}")
    user_namespace=("${namespace[@]}")
    base_mode=unshare
    state=$cache/$fresh_user
    windows_cache=${ZINS_WINDOWS_CACHE:-$state/windows}
    install -d -o "$fresh_user" -g "$fresh_user" "$state"
    as_unprivileged mkdir -p "$windows_cache"
    if ! as_system_root test -w "$windows_cache"; then
        echo "The systems' root ($fresh_user here) cannot write the Qt for Windows cache $windows_cache;" \
            "give ZINS_WINDOWS_CACHE a folder of $fresh_user's." >&2
        return 1
    fi
    echo "The systems are made and run in user namespaces of $fresh_user, whose root is no root of this machine"
}

# Runs a command as zins-fresh, or, where the systems run as root, as root.
as_unprivileged() {
    "${unprivileged[@]}" "$@"
}

# Runs a command as the systems' root: root in a user namespace of zins-fresh, or this machine's root.
as_system_root() {
    as_unprivileged unshare "${user_namespace[@]}" "$@"
}

# Runs a command as this machine's root, whose files it makes.
as_machine_root() {
    "$@"
}

# The base of a release as a tarball, made once with mmdebstrap and kept in the cache. In unshare mode
# mmdebstrap makes it as zins-fresh in a user namespace of its own; in root mode in a private mount namespace,
# so that its mounts do not reach this machine's table either.
base_of() {
    local release=$1
    local base=$state/$release-base.tar log=$state/$release-mmdebstrap.log
    local mmdebstrap=(mmdebstrap --mode=unshare)
    if [ "$base_mode" = root ]; then
        mmdebstrap=(unshare --mount --propagation private mmdebstrap --mode=root)
    fi
    if [ ! -f "$base" ]; then
        as_unprivileged rm -f "$base.partial"
        # Its temporary system goes into the work folder, so that even a stopped mmdebstrap leaves none.
        if ! as_unprivileged env TMPDIR="$work" "${mmdebstrap[@]}" --variant=minbase --format=tar \
            --include=git,sudo --dpkgopt=force-unsafe-io --aptopt='APT::Keep-Downloaded-Packages "true"' \
            --customize-hook='chroot "$1" useradd --create-home --shell /bin/bash tester' \
            --customize-hook='echo "tester ALL=(ALL:ALL) NOPASSWD: ALL" >"$1/etc/sudoers.d/tester"' \
            --customize-hook='chmod 0440 "$1/etc/sudoers.d/tester"' \
            "$release" "$base.partial" "$mirror" >"$log" 2>&1; then
            tail -n 30 "$log" >&2
            echo "mmdebstrap of $release failed; its log is $log" >&2
            return 1
        fi
        as_unprivileged mv "$base.partial" "$base"
    fi
    echo "$base"
}

# A fresh system of the release in $work/NAME, unpacked from its base by the systems' root (or, for piuparts,
# by the one given), with this machine's name service and an /etc/mtab. Its dpkg skips fsync (mmdebstrap's
# force-unsafe-io), since the system is thrown away. The systems' root leaves its /dev empty: no user namespace
# may make device nodes, and enter_system.sh binds this machine's /dev there.
new_system() {
    local release=$1 name=$2 owner=${3:-as_system_root}
    local root=$work/$name base devices=(--exclude='./dev/*')
    base=$(base_of "$release")
    if [ "$owner" = as_machine_root ]; then
        devices=()
    fi
    "$owner" mkdir "$root"
    "$owner" tar --extract --same-owner --preserve-permissions "${devices[@]}" --file="$base" --directory="$root"
    "$owner" cp --remove-destination /etc/resolv.conf "$root/etc/resolv.conf"
    # The mount table at /etc/mtab, as a booted system has it: fusermount reads it to unmount a user's file system
    # (disorderfs, under reprotest as tester).
    "$owner" ln -sf ../proc/self/mounts "$root/etc/mtab"
    as_system_root mkdir -p "$state/$release-archives/partial"
    echo "$root"
}

# Removes a system that new_system made for the systems' root. No mount of it is in this machine's table,
# which is checked all the same.
remove_system() {
    local root=$1 left
    left=$(mounts_under "$root")
    if [ -n "$left" ]; then
        printf 'Left %s in place, not removed: these mounts are inside it:\n%s\n' "$root" "$left" >&2
        return 1
    fi
    as_system_root rm -rf --one-file-system -- "$root"
}

# The command that runs COMMAND in the system of the release (in_system's), into the array named first.
system_command() {
    local -n command_into=$1
    local release=$2 root=$3 user=$4
    shift 4
    # shellcheck disable=SC2034  # command_into is the caller's array, which shellcheck does not follow
    command_into=(unshare "${user_namespace[@]}" --mount --propagation private --pid --fork --kill-child
        /bin/bash "$work/tools/scripts/libexec/enter_system.sh" "$root" "${root_is_mount_point[$release]:-yes}"
        "$state/$release-archives" "$windows_cache" "$work/source" "$user" "$@")
}

# Runs a command in the system of the release as root or as tester, with the environment of a plain login
# (and this machine's DISPLAY, CI and ZINS_SKIP_STAGES, where set), in a mount and process namespace of its own:
# the releases run side by side, and a program that looks for other copies of itself (Orca refuses to start
# beside another Orca of its user) must not see the other release's. Whatever the command leaves running ends
# with it.
in_system() {
    local command=()
    system_command command "$@"
    as_unprivileged "${command[@]}"
}

# Whether the command, run as tester in the system of the release, shows the calculator's window in a private
# Xvfb of this machine's (X11's abstract socket reaches into the system) and ends when it is closed. The X
# server runs as zins-fresh.
window_shows() {
    local release=$1 root=$2 seconds=$3 command=()
    shift 3
    system_command command "$release" "$root" tester "$@"
    as_unprivileged env PYTHONPATH="$work/tools" /usr/bin/python3 -B -m tests.window_shows "$seconds" \
        "${command[@]}"
}

# apt-get update in the system; its log shows only if it fails.
update_package_lists() {
    in_system "$1" "$2" root /bin/bash -c 'apt-get update -q >/tmp/update.log 2>&1 || { cat /tmp/update.log; exit 1; }'
}

# Clones of the commit under test into the given folders, made by the given user of the system with the system's
# git, from the bundle that enter_system.sh shows in /mnt.
clone_into() {
    local release=$1 root=$2 user=$3
    shift 3
    in_system "$release" "$root" "$user" /bin/bash -c 'commit=$1; shift
        for clone; do
            git -c init.defaultBranch=main clone --quiet --no-checkout /mnt/zinsberechnung.bundle "$clone" &&
                git -C "$clone" checkout --quiet --detach "$commit"
        done' clone "$commit" "$@"
}

# In a fresh system of the release with a clone of the commit: the Debian package built twice, in
# two folders at two times, first with the nocheck profile and none of the tests' packages, then
# as the README builds it; the .deb files of both must be identical. Then reprotest, lintian and
# autopkgtest.
# The packages go to the given folder.
build_package() {
    local release=$1 deb_dir=$2 root
    root=$(new_system "$release" "$release-package")
    clone_into "$release" "$root" tester /home/tester/zinsberechnung /home/tester/first/zinsberechnung

    echo "The package without its tests, in ~/first, with only the Build-Depends of the nocheck profile:"
    update_package_lists "$release" "$root"
    in_system "$release" "$root" root /bin/bash -c 'cd /home/tester/zinsberechnung &&
        DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --build-profiles=nocheck ./ >/tmp/build-dep.log 2>&1 ||
        { cat /tmp/build-dep.log; exit 1; }'
    local present
    present=$({ in_system "$release" "$root" root dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' libgtest-dev \
        libbenchmark-dev 2>/dev/null || true; } | awk '$1 ~ /^ii/ { print $2 }')
    if [ -n "$present" ]; then
        echo "the build without tests is to show that it needs no test libraries, but these are installed: $present" >&2
        return 1
    fi
    in_system "$release" "$root" tester env DEB_BUILD_PROFILES=nocheck DEB_BUILD_OPTIONS=nocheck TZ=America/New_York \
        /bin/bash -c 'cd ~/first/zinsberechnung && dpkg-buildpackage -us -uc -b >../build.log 2>&1 ||
            { tail -n 60 ../build.log; exit 1; }'

    echo "The package as the README builds it, in ~/zinsberechnung, with its tests:"
    in_system "$release" "$root" root /bin/bash -c 'cd /home/tester/zinsberechnung &&
        DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q ./ >/tmp/build-dep.log 2>&1 ||
        { cat /tmp/build-dep.log; exit 1; }'
    in_system "$release" "$root" tester /bin/bash -c 'cd ~/zinsberechnung && dpkg-buildpackage -us -uc >../build.log 2>&1 ||
        { tail -n 60 ../build.log; exit 1; }
        grep -E "tests passed, [0-9]+ tests failed" ../build.log
        ls -l ~/zinsberechnung[_-]*
        for deb in ~/zinsberechnung*.deb; do
            if ! cmp -s "$deb" ~/first/"${deb##*/}"; then
                echo "${deb##*/} differs between the two builds:" >&2
                diff <(dpkg-deb -c ~/first/"${deb##*/}") <(dpkg-deb -c "$deb") >&2 || true
                exit 1
            fi
        done
        echo "reproducible: the two builds made the same $(cd ~ && echo zinsberechnung*.deb), byte for byte"'

    in_system "$release" "$root" root /bin/bash -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        lintian autopkgtest reprotest faketime disorderfs fuse3 locales-all >/tmp/tools.log 2>&1 ||
        { cat /tmp/tools.log; exit 1; }'
    # reprotest, as tester, builds twice more, the second time with every variation it has (time, build path,
    # file order, locale, time zone, umask, kernel, processors, environment...), and compares. Not those that
    # need root: other users and groups (through sudo), another host name (a namespace of its own).
    in_system "$release" "$root" tester env DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck /bin/bash -c \
        'cd ~/first/zinsberechnung && reprotest --store-dir=/tmp/reprotest --variations=+all,-user_group,-domain_host \
            . -- null >/tmp/reprotest.log 2>&1 || { tail -n 80 /tmp/reprotest.log; exit 1; }
        grep -E "^(Reproduction successful|No differences)" /tmp/reprotest.log'
    in_system "$release" "$root" tester /bin/bash -c 'lintian --version && cd ~ &&
        lintian -i --fail-on error,warning zinsberechnung_*_amd64.changes'
    echo "lintian: no error and no warning on the source and the binary package"
    # autopkgtest's own virtualisation "null": the test runs in this fresh system, which is thrown away.
    in_system "$release" "$root" root /bin/bash -c 'cd /home/tester/zinsberechnung &&
        autopkgtest --user=tester ../zinsberechnung_*_amd64.deb . -- null >/tmp/autopkgtest.log 2>&1 ||
        { cat /tmp/autopkgtest.log; exit 1; }; awk "/@@@@ summary/ { s = 1; next } s && /^autopkgtest/ { exit } s" /tmp/autopkgtest.log'

    as_system_root mkdir -p "$deb_dir"
    as_system_root find "$root/home/tester" -maxdepth 1 -name 'zinsberechnung_*.deb' -exec cp -t "$deb_dir" {} +
    remove_system "$root"
}

# piuparts, Debian's own test that a package installs into a minimal system, and purges leaving no file
# behind, in a copy of the release's base. As this machine's root: piuparts works in a copy of the system and
# binds no /dev of this machine's there, so the system must hold its own device nodes, which no user namespace
# may make. It mounts inside the system it makes, so it runs in a
# private mount namespace. debconf makes its cache folder tmp.ci the first time a package is configured, which
# in a base fresh from mmdebstrap is this package's install; the folder is debconf's, not the package's.
test_install_and_purge() {
    local release=$1 deb_dir=$2 root
    root=$(new_system "$release" "$release-piuparts" as_machine_root)
    local log=$work/$release-piuparts.log
    if ! unshare --mount --propagation private --pid --fork --kill-child \
        piuparts --existing-chroot="$root" --hard-link --distribution="$release" --mirror="$mirror main" \
        --no-upgrade-test --ignore=/var/cache/debconf/tmp.ci/ --tmpdir="$work" \
        "$deb_dir"/zinsberechnung_*_amd64.deb >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "piuparts failed; its whole log was $log" >&2
        return 1
    fi
    grep -E '^[0-9:hms. ]*(INFO|DEBUG): PASS' "$log" | sed 's/^[^A-Z]*//' | tail -n 5 || true
    remove_tree "$root"
}

try_release() {
    local release=$1 root
    local deb_dir=$work/$release-deb
    stage_begin "$release: fresh system and a clone of $commit"
    root=$(new_system "$release" "$release-build")
    clone_into "$release" "$root" tester /home/tester/zinsberechnung
    echo "Debian $(in_system "$release" "$root" root cat /etc/debian_version)," \
        "$(in_system "$release" "$root" root dpkg-query -W | wc -l) packages;" \
        "its root $([ "${root_is_mount_point[$release]:-yes}" = yes ] && echo "is a mount point" || echo "is no mount point (a plain chroot)")"
    stage_end

    stage_begin "$release: scripts/run.sh as a user with sudo shows the window"
    window_shows "$release" "$root" 3600 /bin/bash -c 'cd ~/zinsberechnung && exec scripts/run.sh'
    stage_end

    stage_begin "$release: a plain cmake build with only the program's packages"
    # What run.sh installed and nothing of the tests': the README's plain build must still build the
    # program, and name the packages that the tests would need. Not under CI=true, which asks for them.
    in_system "$release" "$root" tester env -u CI /bin/bash -c 'cd ~/zinsberechnung && mkdir -p build &&
        { cmake -S . -B build/plain && cmake --build build/plain --parallel "$(nproc)"; } >build/plain.log 2>&1 ||
            { tail -n 60 build/plain.log; exit 1; }
        grep -A 3 "without its tests" build/plain.log && test -x build/plain/window/zinsberechnung'
    stage_end

    stage_begin "$release: CI=true scripts/test.sh as the system's root"
    # In a clone of root's own, as CI runs it: git refuses to read a repository of another user's.
    clone_into "$release" "$root" root /root/zinsberechnung
    CI=true ZINS_SKIP_STAGES="${skipped_stages[$release]:-}" in_system "$release" "$root" root \
        /bin/bash -c 'cd /root/zinsberechnung && scripts/test.sh'
    remove_system "$root"
    stage_end

    stage_begin "$release: the Debian package, built as the README builds it, twice the same"
    build_package "$release" "$deb_dir"
    stage_end

    stage_begin "$release: piuparts installs and purges the package"
    test_install_and_purge "$release" "$deb_dir"
    stage_end
}

# One release from start to end, and the time of each of its stages.
run_release() {
    try_release "$1"
    printf '\n==== %s: every stage passed ====\n' "$1"
    printf '%s\n' "${stage_times[@]}"
}

# The work folder: what zins-fresh runs from this checkout (enter_system.sh, window_shows and what it imports),
# copied where zins-fresh may read it, since the checkout may be in root's home; the commit under test as a git
# bundle, for the clones; and the systems. Owned by zins-fresh, where it makes and runs them.
prepare_work_folder() {
    mkdir "$work/tools" "$work/source"
    (cd "$repo_root" && cp --parents --recursive scripts/libexec/enter_system.sh tests/__init__.py tests/support \
        tests/window_shows.py "$work/tools/")
    git -C "$repo_root" bundle create --quiet "$work/source/zinsberechnung.bundle" HEAD
    if [ ${#unprivileged[@]} -ne 0 ]; then
        chown -R "$fresh_user:$fresh_user" "$work"
    fi
}

main() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "scripts/fresh_debian.sh installs what it needs, makes the user $fresh_user and runs piuparts:" \
            "run it as root or with sudo." >&2
        exit 1
    fi
    local releases=("$@") release
    if [ ${#releases[@]} -eq 0 ]; then
        releases=(bookworm trixie)
    fi
    ensure_packages mmdebstrap uidmap passwd util-linux piuparts git python3 python3-xlib xvfb x11-utils xdotool
    commit=$(git -C "$repo_root" rev-parse HEAD)
    mkdir -p "$cache"
    work=$(mktemp -d "${TMPDIR:-/var/tmp}/zins-fresh-XXXXXX")
    # Others may enter, not list it: mmdebstrap's user namespace, whose root is no zins-fresh, makes its temporary
    # system in here, and tester reads the bundle of the commit. Nothing in it is secret.
    chmod 0711 "$work"
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    choose_how_systems_run
    prepare_work_folder

    # The releases side by side, each line marked with its release: much of a release's run waits for
    # downloads, unpacking, and windows and wine starting, and the other release fills that time. Each
    # release is a process group of its own, so that a failing one stops the others.
    local started=$SECONDS
    set -m
    for release in "${releases[@]}"; do
        (run_release "$release" 2>&1 | sed -u "s/^/[$release] /") &
        release_pids+=($!)
    done
    set +m
    if ! wait_for_releases "${release_pids[@]}"; then
        echo "A release failed: the lines marked with its name above say where." >&2
        exit 1
    fi
    printf '\n==== Fresh Debian systems (%s): every stage passed in %d s ====\n' "${releases[*]}" \
        "$((SECONDS - started))"
}

# Sourced (by the scripts' tests), it only defines its functions.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    main "$@"
fi
