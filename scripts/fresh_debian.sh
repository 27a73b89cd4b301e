#!/usr/bin/env bash
# Tries the README's two commands and the Debian package as a newcomer meets them, on fresh minimal
# systems of each supported Debian release, with nothing installed by hand. The systems come from
# Debian's own tools: mmdebstrap makes each release's base once (minbase, plus git and sudo, and a
# user "tester" who may use sudo), and every run unpacks a copy of it. For each release, from a clone
# of the commit under test (HEAD):
#   1. scripts/run.sh as tester, in a private Xvfb: it installs, builds, shows the window;
#   2. a plain cmake build there, with only the program's packages, builds the program;
#   3. CI=true scripts/test.sh as root: every test and check (those named in the release's
#      ZINS_SKIP_STAGES below run on the other release);
#   4. in a second fresh system, the Debian source and binary package as the README builds them
#      (apt-get build-dep, then dpkg-buildpackage as tester), after a first build without the
#      tests' packages in another folder, whose .deb files must be the same byte for byte; reprotest
#      builds it twice more under its variations; lintian on both packages, and autopkgtest against the
#      built package;
#   5. piuparts: the package installs into a fresh system and purges leaving nothing.
# Every command in a system runs in a mount and process namespace of its own (scripts/lib/enter_system.sh):
# its mounts never reach this machine's mount table and end with it, as does whatever it started.
# Needs root. Keeps each release's base and the downloaded .deb files in $ZINS_FRESH_CACHE (default
# /var/cache/zinsberechnung-fresh) between runs; nothing built from the project is kept. Qt for
# Windows, which scripts/test.sh builds on Debian 13, is kept in $ZINS_WINDOWS_CACHE (default
# /var/cache/zinsberechnung-windows), shared with this machine's own builds.
#
# Usage: scripts/fresh_debian.sh [RELEASE...]   (default: bookworm trixie, i.e. Debian 12 and 13)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "scripts/fresh_debian.sh unpacks systems owned by root and enters them with chroot: run it as root or with sudo." >&2
    exit 1
fi
cache=${ZINS_FRESH_CACHE:-/var/cache/zinsberechnung-fresh}
mirror=${ZINS_DEBIAN_MIRROR:-http://deb.debian.org/debian}
windows_cache=${ZINS_WINDOWS_CACHE:-/var/cache/zinsberechnung-windows}
tester_uid=1000
stage_times=()

# The checks that the release-independent part of scripts/test.sh runs once, on one release: the
# cross-architecture tests on Debian 12, clang-tidy with Debian 13's newer clang-tidy 19. Run by hand,
# scripts/test.sh runs them all.
declare -A skipped_stages=([bookworm]=clang-tidy [trixie]=cross)
# The systems of Debian 13 are plain chroots, whose root is no mount point, as pbuilder's is; Debian 12's
# have a root of their own, as a booted system has, so the scripts' test of mount handling runs there.
declare -A root_is_mount_point=([bookworm]=yes [trixie]=no)

# Each stage says when it starts and, at the end, how long it took; the summary lists them all.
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

# The releases, each a process group of its own; the loop that waits for them drops each one as it ends.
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
    # folder; remove_tree checks that all the same.
    remove_tree "$work"
}

# The base of a release as a tarball, made once with mmdebstrap and kept in the cache. In unshare mode
# mmdebstrap makes it in a user namespace of its own; where the machine allows none, in root mode, in a
# private mount namespace, so that its mounts do not reach this machine's table either.
base_of() {
    local release=$1 base=$cache/$release-base.tar mode=unshare
    if [ ! -f "$base" ]; then
        unshare --user --map-root-user true 2>/dev/null || mode=root
        rm -f "$base.partial"
        # Its temporary system goes into the work folder, so that even a stopped mmdebstrap leaves none.
        if ! TMPDIR=$work unshare --mount --propagation private \
            mmdebstrap --mode="$mode" --variant=minbase --format=tar --include=git,sudo \
            --dpkgopt=force-unsafe-io --aptopt='APT::Keep-Downloaded-Packages "true"' \
            --customize-hook="chroot \"\$1\" useradd --create-home --uid $tester_uid --shell /bin/bash tester" \
            --customize-hook='echo "tester ALL=(ALL:ALL) NOPASSWD: ALL" >"$1/etc/sudoers.d/tester"' \
            --customize-hook='chmod 0440 "$1/etc/sudoers.d/tester"' \
            "$release" "$base.partial" "$mirror" >"$cache/$release-mmdebstrap.log" 2>&1; then
            tail -n 30 "$cache/$release-mmdebstrap.log" >&2
            echo "mmdebstrap of $release failed; its log is $cache/$release-mmdebstrap.log" >&2
            return 1
        fi
        mv "$base.partial" "$base"
    fi
    echo "$base"
}

# A fresh system of the release in $work/NAME, unpacked from its base, with the name service of this
# machine. Its dpkg skips fsync (mmdebstrap's force-unsafe-io), since the system is thrown away.
new_system() {
    local release=$1 name=$2 root base
    root=$work/$name
    base=$(base_of "$release")
    mkdir "$root"
    tar --extract --same-owner --preserve-permissions --file="$base" --directory="$root"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mkdir -p "$cache/$release-archives/partial"
    echo "$root"
}

# Runs a command in the system as root or as tester, with the environment of a plain login (and this
# machine's DISPLAY, where one is set), in a mount and process namespace of its own: the releases run side
# by side, and a program that looks for other copies of itself (Orca refuses to start beside another Orca of
# its user) must not see the other release's. Whatever the command leaves running ends with it.
in_system() {
    local root=$1 user=$2
    shift 2
    # new_system names each system RELEASE-WHAT.
    local release=${root##*/} home=/root uid=0 display=()
    release=${release%%-*}
    if [ "$user" = tester ]; then
        home=/home/tester
        uid=$tester_uid
    fi
    if [ -n "${DISPLAY:-}" ]; then
        display=(DISPLAY="$DISPLAY")
    fi
    env -i HOME="$home" USER="$user" LOGNAME="$user" TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin CI="${CI:-}" "${display[@]}" \
        ZINS_SKIP_STAGES="${ZINS_SKIP_STAGES:-}" \
        unshare --mount --propagation private --pid --fork --kill-child \
        /bin/bash "$repo_root/scripts/lib/enter_system.sh" "$root" "${root_is_mount_point[$release]:-yes}" \
        "$cache/$release-archives" "$windows_cache" "$uid" "$@"
}

# Whether the command, run as tester in the system, shows the calculator's window in a private Xvfb of
# this machine's (X11's abstract socket reaches into the system) and ends when it is closed.
window_shows() {
    local root=$1 seconds=$2
    shift 2
    PYTHONPATH="$repo_root" /usr/bin/python3 -B -m scripts.lib.window_shows "$seconds" \
        "$repo_root/scripts/fresh_debian.sh" --in-system "$root" tester "$@"
}

# apt-get update in the system; its log shows only if it fails.
update_package_lists() {
    in_system "$1" root /bin/bash -c 'apt-get update -q >/tmp/update.log 2>&1 || { cat /tmp/update.log; exit 1; }'
}

# Clones of the commit under test in the system's home of tester, which owns them.
clone_into() {
    local root=$1 clone
    shift
    for clone in "$@"; do
        git clone --quiet --no-local "$repo_root" "$clone"
        git -C "$clone" checkout --quiet --detach "$commit"
    done
    chown -R "$tester_uid:$tester_uid" "$root/home/tester"
}

# In a fresh system of the release with a clone of the commit: the Debian package built twice, in
# two folders at two times, first with the nocheck profile and none of the tests' packages, then
# as the README builds it; the .deb files of both must be identical. Then reprotest, lintian and
# autopkgtest.
# The packages go to the given folder.
build_package() {
    local release=$1 deb_dir=$2 root
    root=$(new_system "$release" "$release-package")
    local home=$root/home/tester first=$root/home/tester/first/zinsberechnung
    mkdir -p "$(dirname "$first")"
    clone_into "$root" "$home/zinsberechnung" "$first"

    echo "The package without its tests, in ~/first, with only the Build-Depends of the nocheck profile:"
    update_package_lists "$root"
    in_system "$root" root /bin/bash -c 'cd /home/tester/zinsberechnung &&
        DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --build-profiles=nocheck ./ >/tmp/build-dep.log 2>&1 ||
        { cat /tmp/build-dep.log; exit 1; }'
    local present
    present=$({ in_system "$root" root dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' libgtest-dev \
        libbenchmark-dev 2>/dev/null || true; } | awk '$1 ~ /^ii/ { print $2 }')
    if [ -n "$present" ]; then
        echo "the build without tests is to show that it needs no test libraries, but these are installed: $present" >&2
        return 1
    fi
    in_system "$root" tester env DEB_BUILD_PROFILES=nocheck DEB_BUILD_OPTIONS=nocheck TZ=America/New_York \
        /bin/bash -c 'cd ~/first/zinsberechnung && dpkg-buildpackage -us -uc -b >../build.log 2>&1 ||
            { tail -n 60 ../build.log; exit 1; }'

    echo "The package as the README builds it, in ~/zinsberechnung, with its tests:"
    in_system "$root" root /bin/bash -c 'cd /home/tester/zinsberechnung &&
        DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q ./ >/tmp/build-dep.log 2>&1 ||
        { cat /tmp/build-dep.log; exit 1; }'
    in_system "$root" tester /bin/bash -c 'cd ~/zinsberechnung && dpkg-buildpackage -us -uc >../build.log 2>&1 ||
        { tail -n 60 ../build.log; exit 1; }'
    grep -E 'tests passed, [0-9]+ tests failed' "$home/build.log"
    ls -l "$home"/zinsberechnung[_-]*

    local deb
    for deb in "$home"/zinsberechnung*.deb; do
        if ! cmp -s "$deb" "$home/first/${deb##*/}"; then
            echo "${deb##*/} differs between the two builds:" >&2
            diff <(dpkg-deb -c "$home/first/${deb##*/}") <(dpkg-deb -c "$deb") >&2 || true
            return 1
        fi
    done
    echo "reproducible: the two builds made the same $(cd "$home" && echo zinsberechnung*.deb), byte for byte"

    in_system "$root" root /bin/bash -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        lintian autopkgtest reprotest faketime disorderfs fuse3 locales-all >/tmp/tools.log 2>&1 ||
        { cat /tmp/tools.log; exit 1; }'
    # reprotest builds twice more, the second time with every variation it has (time, build path, file
    # order, locale, time zone, umask, kernel, processors, environment...), and compares. Not those a chroot
    # cannot give: other users and groups (none but tester here), another host name (needs a user namespace).
    in_system "$root" root env DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck /bin/bash -c \
        'cd /home/tester/first/zinsberechnung && reprotest --store-dir=/tmp/reprotest --variations=+all,-user_group,-domain_host \
            . -- null >/tmp/reprotest.log 2>&1 || { tail -n 80 /tmp/reprotest.log; exit 1; }
        grep -E "^(Reproduction successful|No differences)" /tmp/reprotest.log'
    in_system "$root" tester /bin/bash -c 'lintian --version && cd ~ &&
        lintian -i --fail-on error,warning zinsberechnung_*_amd64.changes'
    echo "lintian: no error and no warning on the source and the binary package"
    # autopkgtest's own virtualisation "null": the test runs in this fresh system, which is thrown away.
    in_system "$root" root /bin/bash -c 'cd /home/tester/zinsberechnung &&
        autopkgtest --user=tester ../zinsberechnung_*_amd64.deb . -- null >/tmp/autopkgtest.log 2>&1 ||
        { cat /tmp/autopkgtest.log; exit 1; }; awk "/@@@@ summary/ { s = 1; next } s && /^autopkgtest/ { exit } s" /tmp/autopkgtest.log'

    mkdir -p "$deb_dir"
    cp "$home"/zinsberechnung_*.deb "$deb_dir/"
    remove_tree "$root"
}

# piuparts, Debian's own test that a package installs into a minimal system, and purges leaving no file
# behind, in a copy of the release's base. It mounts inside the system it makes, so it runs in a private
# mount namespace too. debconf makes its cache folder tmp.ci the first time a package is configured, which in
# a base fresh from mmdebstrap is this package's install; the folder is debconf's, not the package's.
test_install_and_purge() {
    local release=$1 deb_dir=$2 root
    root=$(new_system "$release" "$release-piuparts")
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
    local release=$1 root deb_dir=$work/$release-deb
    stage_begin "$release: fresh system and a clone of $commit"
    root=$(new_system "$release" "$release-build")
    clone_into "$root" "$root/home/tester/zinsberechnung"
    echo "Debian $(cat "$root/etc/debian_version"), $(in_system "$root" root dpkg-query -W | wc -l) packages;" \
        "its root $([ "${root_is_mount_point[$release]:-yes}" = yes ] && echo "is a mount point" || echo "is no mount point (a plain chroot)")"
    stage_end

    stage_begin "$release: scripts/run.sh as a user with sudo shows the window"
    window_shows "$root" 3600 /bin/bash -c 'cd ~/zinsberechnung && exec scripts/run.sh'
    stage_end

    stage_begin "$release: a plain cmake build with only the program's packages"
    # What run.sh installed and nothing of the tests': the README's plain build must still build the
    # program, and name the packages that the tests would need. Not under CI=true, which asks for them.
    in_system "$root" tester env -u CI /bin/bash -c 'cd ~/zinsberechnung && mkdir -p build &&
        { cmake -S . -B build/plain && cmake --build build/plain --parallel "$(nproc)"; } >build/plain.log 2>&1 ||
            { tail -n 60 build/plain.log; exit 1; }
        grep -A 3 "without its tests" build/plain.log && test -x build/plain/window/zinsberechnung'
    stage_end

    stage_begin "$release: CI=true scripts/test.sh as root"
    CI=true ZINS_SKIP_STAGES="${skipped_stages[$release]:-}" in_system "$root" root \
        /bin/bash -c 'cd /home/tester/zinsberechnung && scripts/test.sh'
    remove_tree "$root"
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

# window_shows runs a command in a system through this script again, with its DISPLAY.
if [ "${1:-}" = --in-system ]; then
    shift
    in_system "$@"
    exit
fi

releases=("$@")
if [ ${#releases[@]} -eq 0 ]; then
    releases=(bookworm trixie)
fi
ensure_packages mmdebstrap uidmap piuparts git python3 python3-xlib xvfb x11-utils xdotool
commit=$(git -C "$repo_root" rev-parse HEAD)
mkdir -p "$cache" "$windows_cache"
work=$(mktemp -d "${TMPDIR:-/var/tmp}/zins-fresh-XXXXXX")
trap cleanup EXIT
trap 'exit 130' INT TERM

# The releases side by side, each line marked with its release: much of a release's run waits for
# downloads, unpacking, and windows and wine starting, and the other release fills that time. Each
# release is a process group of its own, so that a failing one stops the others.
started=$SECONDS
set -m
for release in "${releases[@]}"; do
    (run_release "$release" 2>&1 | sed -u "s/^/[$release] /") &
    release_pids+=($!)
done
set +m
# The releases' ends, in the order they end; the first that fails ends the script. Polled, since
# bash's wait -n forgets a job that ended while the script was elsewhere. A reaped release leaves the
# list, so no signal goes to a group that may no longer be ours.
failed=
while [ ${#release_pids[@]} -ne 0 ] && [ -z "$failed" ]; do
    sleep 2
    for i in "${!release_pids[@]}"; do
        if ! kill -0 "${release_pids[$i]}" 2>/dev/null; then
            pid=${release_pids[$i]}
            unset 'release_pids[i]'
            wait "$pid" || failed=yes
        fi
    done
done
if [ -n "$failed" ]; then
    echo "A release failed: the lines marked with its name above say where." >&2
    exit 1
fi
printf '\n==== Fresh Debian systems (%s): every stage passed in %d s ====\n' "${releases[*]}" "$((SECONDS - started))"
