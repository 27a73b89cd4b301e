#!/usr/bin/env bash
# Tries the README's two commands and the Debian package as a newcomer meets them, on fresh minimal
# systems of each supported Debian release (debootstrap --variant=minbase, plus git and sudo), with
# nothing installed by hand. For each release, from a clone of the commit under test (HEAD):
#   1. scripts/run.sh as a user with sudo, in a private Xvfb: it installs, builds, shows the window;
#   2. a plain cmake build there, with only the program's packages, builds the program;
#   3. CI=true scripts/test.sh as root: every test and check;
#   4. in a second fresh system, the Debian source and binary package as the README builds them
#      (apt-get build-dep, then dpkg-buildpackage as the user), after a first build without the
#      tests' packages in another folder, whose .deb files must be the same byte for byte; lintian
#      on both packages, and autopkgtest against the built package;
#   5. in a third fresh system: apt installs the package, the program shows its window, and a purge
#      leaves nothing of it and of what it brought.
# Needs root (debootstrap, chroot, mounts). Keeps each release's pristine base system and the
# downloaded .deb files in $ZINS_FRESH_CACHE (default /var/cache/zinsberechnung-fresh) between
# runs; nothing built from the project is kept. Qt for Windows, which scripts/test.sh builds from
# each release's Qt source, is kept in $ZINS_WINDOWS_CACHE (default /var/cache/zinsberechnung-windows),
# shared with this machine's own builds.
#
# Usage: scripts/fresh_debian.sh [RELEASE...]   (default: bookworm trixie, i.e. Debian 12 and 13)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

releases=("$@")
if [ ${#releases[@]} -eq 0 ]; then
    releases=(bookworm trixie)
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "scripts/fresh_debian.sh makes chroots and mounts inside them, which needs root: run it as root or with sudo." >&2
    exit 1
fi
ensure_packages debootstrap git python3 python3-xlib xvfb x11-utils xdotool

cache=${ZINS_FRESH_CACHE:-/var/cache/zinsberechnung-fresh}
mirror=${ZINS_DEBIAN_MIRROR:-http://deb.debian.org/debian}
commit=$(git -C "$repo_root" rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/var/tmp}/zins-fresh-XXXXXX")
mkdir -p "$cache"
windows_cache=${ZINS_WINDOWS_CACHE:-/var/cache/zinsberechnung-windows}
tester_uid=1000
stage_times=()
# The process groups of the releases, which run side by side.
release_pids=()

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

# Ends every process whose root is the given system's folder, then removes the folder with
# remove_tree: its mounts first, and nothing if one of them stays.
remove_system() {
    local root signal link pid
    [ -d "$1" ] || return 0
    root=$(realpath -e -- "$1")
    for signal in TERM KILL; do
        for link in /proc/[0-9]*/root; do
            pid=${link#/proc/}
            pid=${pid%/root}
            if [ "$(readlink "$link" 2>/dev/null)" = "$root" ]; then
                kill "-$signal" "$pid" 2>/dev/null || true
            fi
        done
        sleep 1
    done
    remove_tree "$root"
}

# Each system is removed on its own, so that one whose mount stays leaves the others removed; the
# work folder goes only once nothing is mounted inside it.
cleanup() {
    local root pid
    # A second signal must not cut the cleanup short and leave a system's mounts behind.
    trap '' INT TERM
    for pid in "${release_pids[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
    for root in "$work"/*/; do
        remove_system "${root%/}" || true
    done
    remove_tree "$work"
}
trap cleanup EXIT
# Stopped by a signal, the script still ends the systems' processes and takes their mounts down.
trap 'exit 130' INT TERM

# The pristine base of a release: minbase with git and sudo, made once and kept in the cache.
base_of() {
    local release=$1 base=$cache/$release-base
    if [ ! -e "$base/.complete" ]; then
        # debootstrap mounts /proc and /sys in the system it makes, and a stopped one leaves them.
        remove_tree "$base"
        remove_tree "$base.partial"
        mkdir -p "$cache/$release-archives"
        debootstrap --variant=minbase --include=git,sudo --cache-dir="$cache/$release-archives" \
            "$release" "$base.partial" "$mirror" >"$cache/$release-debootstrap.log" 2>&1 || {
            tail -n 30 "$cache/$release-debootstrap.log" >&2
            echo "debootstrap of $release failed; its log is $cache/$release-debootstrap.log" >&2
            return 1
        }
        touch "$base.partial/.complete"
        mv "$base.partial" "$base"
    fi
    echo "$base"
}

# A fresh system of the release in $work/NAME, with /proc, /sys and /dev, the network's name
# service, the shared download cache, and a user "tester" allowed to use sudo.
new_system() {
    local release=$1 name=$2 root base
    root=$work/$name
    base=$(base_of "$release")
    cp -a "$base" "$root"
    rm -f "$root/.complete"
    # Its root a mount of its own, as a booted system's is: a mount namespace made inside (unshare,
    # which the scripts' test uses) needs one to make its mounts private.
    mount --bind "$root" "$root"
    mount --make-private "$root"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    mount -t proc proc "$root/proc"
    mount --bind /sys "$root/sys"
    mount --bind "$cache/$release-archives" "$root/var/cache/apt/archives"
    # Qt for Windows, built from the release's own Qt source, is keyed by its version and compiler:
    # this machine and a system of its own release share one build, each other release has its own.
    mkdir -p "$windows_cache" "$root/var/cache/zinsberechnung-windows"
    mount --bind "$windows_cache" "$root/var/cache/zinsberechnung-windows"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # A download cache shared between systems keeps what it fetched.
    echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/90keep-downloads"
    # A system thrown away after its run needs no fsync after each file that dpkg unpacks.
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/90unsafe-io"
    chroot "$root" useradd --create-home --uid "$tester_uid" --shell /bin/bash tester
    echo "tester ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/tester"
    chmod 0440 "$root/etc/sudoers.d/tester"
    echo "$root"
}

# Runs a command in the system as root or as tester, with the environment of a plain login, in a
# process namespace of its own: the releases run side by side, and a program that looks for other
# copies of itself (Orca refuses to start beside another Orca of its user) must not see the other
# release's. Whatever the command leaves running ends with it.
in_system() {
    local root=$1 user=$2
    shift 2
    local home=/root spec=()
    if [ "$user" = tester ]; then
        home=/home/tester
        spec=(--userspec="$tester_uid:$tester_uid")
    fi
    env -i HOME="$home" USER="$user" LOGNAME="$user" TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin CI="${CI:-}" \
        unshare --pid --fork --kill-child --mount-proc="$root/proc" chroot "${spec[@]}" "$root" "$@"
}

# Whether the command, run as tester in the system, shows the calculator's window in a private
# Xvfb of this machine's (X11's abstract socket reaches into the chroot) and ends when it is closed.
window_shows() {
    local root=$1 seconds=$2 lang=$3
    shift 3
    env -i PATH=/usr/bin:/bin PYTHONPATH="$repo_root" python3 -B -m tests.window_shows "$seconds" \
        env HOME=/home/tester USER=tester LOGNAME=tester TERM=dumb LANG="$lang" PATH=/usr/local/bin:/usr/bin:/bin \
        /usr/sbin/chroot --userspec="$tester_uid:$tester_uid" "$root" "$@"
}

# apt-get update in the system; its log shows only if it fails.
update_package_lists() {
    in_system "$1" root /bin/bash -c 'apt-get update -q >/tmp/update.log 2>&1 || { cat /tmp/update.log; exit 1; }'
}

# What the system has installed, one package a line.
installed_packages() {
    in_system "$1" root dpkg-query -W -f '${binary:Package} ${db:Status-Abbrev}\n' | awk '$2 ~ /^ii/ { print $1 }' | sort
}

# In a fresh system of the release with a clone of the commit: the Debian package built twice, in
# two folders at two times, first with the nocheck profile and none of the tests' packages, then
# as the README builds it; the .deb files of both must be identical. Then lintian and autopkgtest.
# The packages go to the given folder.
build_package() {
    local release=$1 deb_dir=$2 root
    root=$(new_system "$release" "$release-package")
    local home=$root/home/tester first=$root/home/tester/first/zinsberechnung
    git clone --quiet --no-local "$repo_root" "$home/zinsberechnung"
    git -C "$home/zinsberechnung" checkout --quiet --detach "$commit"
    mkdir -p "$(dirname "$first")"
    git clone --quiet --no-local "$home/zinsberechnung" "$first"
    chown -R "$tester_uid:$tester_uid" "$home"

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
        lintian autopkgtest >/tmp/tools.log 2>&1 || { cat /tmp/tools.log; exit 1; }'
    in_system "$root" tester /bin/bash -c 'lintian --version && cd ~ &&
        lintian -i --fail-on error,warning zinsberechnung_*_amd64.changes'
    echo "lintian: no error and no warning on the source and the binary package"
    in_system "$root" root /bin/bash -c 'cd /home/tester/zinsberechnung &&
        autopkgtest --user=tester ../zinsberechnung_*_amd64.deb . -- null >/tmp/autopkgtest.log 2>&1 ||
        { cat /tmp/autopkgtest.log; exit 1; }; awk "/@@@@ summary/ { s = 1; next } s && /^autopkgtest/ { exit } s" /tmp/autopkgtest.log'

    mkdir -p "$deb_dir"
    cp "$home"/zinsberechnung_*.deb "$deb_dir/"
    remove_system "$root"
}

# Of the given packages, those that apt never removes by itself: the ones Debian marks Protected (on
# Debian 13 the init system, which a minimal system lacks and the package's dbus brings), and what
# they depend on, recommend or suggest, which apt's autoremove keeps too. One a line, sorted.
kept_by_policy() {
    local root=$1 packages=$2 package protected=()
    for package in $packages; do
        if [ "$(in_system "$root" root dpkg-query -W -f '${Protected}' "$package" 2>/dev/null)" = yes ]; then
            protected+=("$package")
        fi
    done
    [ ${#protected[@]} -ne 0 ] || return 0
    local needed
    needed=$(in_system "$root" root apt-cache depends --recurse --installed --no-conflicts --no-breaks \
        --no-replaces --no-enhances "${protected[@]}" | grep -v '^[ <]' | sed 's/:.*//' | sort -u)
    for package in $packages; do
        if grep -qx "${package%%:*}" <<<"$needed"; then
            echo "$package"
        fi
    done | sort
}

try_release() {
    local release=$1 root deb_dir=$work/$release-deb
    stage_begin "$release: fresh system and a clone of $commit"
    root=$(new_system "$release" "$release-build")
    local clone=$root/home/tester/zinsberechnung
    git clone --quiet --no-local "$repo_root" "$clone"
    git -C "$clone" checkout --quiet --detach "$commit"
    chown -R "$tester_uid:$tester_uid" "$clone"
    echo "Debian $(cat "$root/etc/debian_version"), $(installed_packages "$root" | wc -l) packages"
    stage_end

    stage_begin "$release: scripts/run.sh as a user with sudo shows the window"
    window_shows "$root" 3600 C.UTF-8 /bin/bash -c 'cd ~/zinsberechnung && exec scripts/run.sh'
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
    CI=true in_system "$root" root /bin/bash -c 'cd /home/tester/zinsberechnung && scripts/test.sh'
    remove_system "$root"
    stage_end

    stage_begin "$release: the Debian package, built as the README builds it, twice the same"
    build_package "$release" "$deb_dir"
    stage_end

    stage_begin "$release: the package installs, starts and purges in a fresh system"
    root=$(new_system "$release" "$release-install")
    local before after deb
    before=$(installed_packages "$root")
    cp "$deb_dir"/zinsberechnung_*.deb "$root/tmp/"
    deb=$(cd "$root/tmp" && echo zinsberechnung_*.deb)
    update_package_lists "$root"
    in_system "$root" root /bin/bash -c "DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/$deb >/tmp/install.log 2>&1 || { cat /tmp/install.log; exit 1; }"
    echo "installed with $(comm -13 <(echo "$before") <(installed_packages "$root") | wc -l) packages it brought"
    local files
    files=$(in_system "$root" root dpkg-query -L zinsberechnung)
    window_shows "$root" 60 de_DE.UTF-8 /usr/bin/zinsberechnung
    in_system "$root" root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q --autoremove zinsberechnung \
        >"$work/$release-purge.log" 2>&1 || { cat "$work/$release-purge.log"; return 1; }
    after=$(installed_packages "$root")
    local left=() file
    while IFS= read -r file; do
        if [ -n "$file" ] && [ -e "$root$file" ] && [ ! -d "$root$file" ]; then
            left+=("$file")
        fi
    done <<<"$files"
    if in_system "$root" root dpkg-query -W zinsberechnung >/dev/null 2>&1; then
        left+=("dpkg still knows the package zinsberechnung")
    fi
    local kept unexplained
    kept=$(kept_by_policy "$root" "$(comm -13 <(echo "$before") <(echo "$after"))")
    unexplained=$(diff <(echo "$before") <(comm -23 <(echo "$after") <(echo "$kept")) | grep '^[<>]' || true)
    if [ -n "$unexplained" ]; then
        left+=("packages: $(tr '\n' ' ' <<<"$unexplained")")
    fi
    if [ ${#left[@]} -ne 0 ]; then
        printf 'left after the purge: %s\n' "${left[@]}" >&2
        return 1
    fi
    echo "purged: none of its files and none of the packages it brought are left"
    if [ -n "$kept" ]; then
        echo "but for those that Debian keeps once installed, protected ones and what they need:" $kept
    fi
    remove_system "$root"
    stage_end
}

# One release from start to end, and the time of each of its stages.
run_release() {
    try_release "$1"
    printf '\n==== %s: every stage passed ====\n' "$1"
    printf '%s\n' "${stage_times[@]}"
}

# The releases side by side, each line marked with its release: much of a release's run waits for
# downloads, unpacking, and windows and wine starting, and the other release fills that time. Each
# release is a process group of its own, so that a failing one stops the others.
started=$SECONDS
set -m
for release in "${releases[@]}"; do
    (run_release "$release" 2>&1 | sed -u "s/^/[$release] /") &
    release_pids+=($!)
done
# The releases' ends, in the order they end; the first that fails ends the script. Polled, since
# bash's wait -n forgets a job that ended while the script was elsewhere.
running=("${release_pids[@]}")
failed=
while [ ${#running[@]} -ne 0 ] && [ -z "$failed" ]; do
    sleep 2
    for i in "${!running[@]}"; do
        if ! kill -0 "${running[$i]}" 2>/dev/null; then
            wait "${running[$i]}" || failed=yes
            unset 'running[i]'
        fi
    done
done
if [ -n "$failed" ]; then
    echo "A release failed: the lines marked with its name above say where." >&2
    exit 1
fi
printf '\n==== Fresh Debian systems (%s): every stage passed in %d s ====\n' "${releases[*]}" "$((SECONDS - started))"
