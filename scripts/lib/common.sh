# shellcheck shell=bash
# Shared by the README's two commands: installing what is missing, building, starting the program.
# Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# A command that fails and stops the script says which it was, in place of a bare shell error.
# Subshells leave the message to the script itself, which would otherwise print it twice.
set -o errtrace
on_error() {
    local code=$1 command=$2
    if [ "$BASH_SUBSHELL" -eq 0 ]; then
        echo "${0##*/} stopped: '$command' failed with exit code $code (its output is above)." >&2
    fi
}
trap 'on_error $? "$BASH_COMMAND"' ERR

# The mount points at and under the given absolute folder, one a line, the last mounted first: the
# order to take them down in. /proc/mounts writes a space in a path as \040, a backslash as \134.
mounts_under() {
    local tree=$1 fields=() mount found=()
    while read -r -a fields; do
        printf -v mount '%b' "${fields[1]}"
        if [ "$mount" = "$tree" ] || [[ $mount == "$tree"/* ]]; then
            found=("$mount" "${found[@]}")
        fi
    done </proc/mounts
    [ ${#found[@]} -eq 0 ] || printf '%s\n' "${found[@]}"
}

# Removes a folder that may hold mounts, such as a chroot's /dev bound to this machine's own: takes
# its mounts down, the last mounted first, and removes it only once /proc/mounts shows none left
# under it, and even then never beyond its own file system. If a mount stays, it says so, leaves the
# folder as it is and fails.
remove_tree() {
    local tree mount left
    tree=$(realpath -m -- "$1")
    if [ "$tree" = / ]; then
        echo "remove_tree: will not remove /" >&2
        return 1
    fi
    while IFS= read -r mount; do
        # A mount still in use is at least detached; whether any is left, /proc/mounts says below.
        umount -- "$mount" 2>/dev/null || umount --lazy -- "$mount" || true
    done < <(mounts_under "$tree")
    left=$(mounts_under "$tree")
    if [ -n "$left" ]; then
        printf 'Left %s in place, not removed: these mounts inside it could not be taken down:\n%s\n' \
            "$tree" "$left" >&2
        return 1
    fi
    rm -rf --one-file-system -- "$tree"
}

# Installs those of the given Debian packages that are not installed yet. Where it cannot, it says
# what to do instead and ends the script.
ensure_packages() {
    if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
        echo "This script installs what it needs with Debian's apt-get and dpkg, which this system lacks." \
            "Install these packages (or your system's equivalents) yourself: $*" >&2
        exit 1
    fi
    local missing=() package status
    for package in "$@"; do
        # Read whole before it is compared: grep -q in a pipe may stop reading at its match, and under
        # pipefail dpkg-query's SIGPIPE then counted an installed package as missing.
        if ! status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) \
            || [[ $status != *'install ok installed'* ]]; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    local install_line="apt-get install ${missing[*]}"
    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            cat >&2 <<MESSAGE
These Debian packages are missing: ${missing[*]}
Installing them needs root, and this system has no sudo. Either run this script as root, or
install them as root ('su -' opens a root shell), then run this script again:
    $install_line
Or install sudo as root (apt-get install sudo), add yourself to the group sudo
(adduser $(id -un) sudo), log in again and run this script again.
MESSAGE
            exit 1
        fi
        as_root=(sudo)
    fi
    echo "Installing Debian packages: ${missing[*]}"
    if ! "${as_root[@]}" apt-get update -q \
        || ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends "${missing[@]}"; then
        cat >&2 <<MESSAGE
Could not install the missing Debian packages (see the messages above). Install them as root,
then run this script again:
    $install_line
MESSAGE
        exit 1
    fi
}

# What building the program needs (dpkg-dev for Debian's hardening flags), and what it needs to look
# right at run time: its fonts (DejaVu is the sans-serif Qt's buttons fall back to without a
# desktop), the German texts of Qt's dialogs, and Qt's Wayland platform for Wayland desktops.
# shellcheck disable=SC2034  # read by the scripts that source this file
program_packages=(cmake make g++ dpkg-dev qt6-base-dev libwayland-dev qt6-translations-l10n fonts-liberation
    fonts-dejavu-core qt6-wayland)

# What the tests need besides: GoogleTest and GoogleMock, Google Benchmark, an X server with the
# tools that drive the window, the screen reader's stack, Wayland compositors, and what builds
# and checks the Debian package.
# shellcheck disable=SC2034  # read by the scripts that source this file
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev python3 python3-xlib xvfb x11-utils xdotool
    xclip desktop-file-utils appstream file python3-pyatspi at-spi2-core dbus qt6ct orca
    speech-dispatcher weston mutter imagemagick lintian devscripts man-db debhelper build-essential
    xdg-desktop-portal xdg-desktop-portal-gnome gsettings-desktop-schemas dconf-gsettings-backend dconf-service
    libglib2.0-bin dbus-bin)
# KDE Plasma's compositor for the test under KWin, which runs on Debian 13 only (tests/kwin_test.py):
# plasma-integration, since KWin starts only with it under XDG_CURRENT_DESKTOP=KDE.
# shellcheck disable=SC2034  # read by the scripts that source this file
kwin_test_packages=(kwin-wayland plasma-integration)
kwin_tested_here() {
    # shellcheck source=/dev/null
    [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" != bookworm ]
}

# The sanitizer, fuzzing and static checks: the release's own clang (14 on Debian 12, 19 on
# Debian 13) through Debian's unversioned packages, so no release needs an edit of its own, and the
# analysers of the shell scripts and the Python.
# shellcheck disable=SC2034  # read by the scripts that source this file
check_packages=(clang libclang-rt-dev llvm clang-tidy clazy shellcheck pyflakes3)

# The cross compilers, GoogleTest's source and qemu-user for the tests on other architectures.
# shellcheck disable=SC2034  # read by the scripts that source this file
cross_packages=(g++-i686-linux-gnu g++-arm-linux-gnueabihf g++-aarch64-linux-gnu g++-s390x-linux-gnu
    g++-powerpc64le-linux-gnu googletest qemu-user-static)

# What the Windows build (scripts/windows/build.sh) needs besides the program's: mingw-w64's
# compiler with posix threads, ninja for Qt's build, wixl and msitools (msibuild) for the MSI
# installer (dpkg-source, for Debian's Qt source with its patches, comes with the program's dpkg-dev),
# zip, and osslsigncode for the signing when a certificate is given.
# shellcheck disable=SC2034  # read by the scripts that source this file
windows_packages=(g++-mingw-w64-x86-64-posix ninja-build osslsigncode wixl msitools zip)

# What its tests (scripts/windows/test.sh) need besides: wine, 64-bit only, and the German locale's
# sources, which wine needs compiled to give a Windows program German regional settings; openssl to
# make the throwaway certificate the signatures are tested with; fontTools to give the test prefixes
# Liberation Sans under Arial's names.
# shellcheck disable=SC2034  # read by the scripts that source this file
windows_test_packages=(wine wine64 locales openssl python3-fonttools)

# Configures the given preset of CMakePresets.json in the folder the preset names, with further
# CMake options after it (values only known at run time), and puts that folder into the variable of
# the given name, as CMake reports it. CMake's configure report goes to configure.log in that folder
# and shows only if configuring fails: it has lines such as "Could NOT find XKB" that read like
# faults and are none.
# Usage: configure_preset FOLDER_VARIABLE PRESET [CMAKE_OPTIONS...]
configure_preset() {
    local folder_variable=$1 preset=$2 report folder
    shift 2
    report=$(mktemp)
    echo "Configuring the preset $preset"
    if ! (cd "$repo_root" && cmake --preset "$preset" "$@") >"$report" 2>&1; then
        cat "$report" >&2
        rm -f "$report"
        echo "CMake could not configure the preset $preset; its report is above." >&2
        exit 1
    fi
    folder=$(sed -n 's/^-- Build files have been written to: //p' "$report")
    if [ ! -d "$folder" ]; then
        cat "$report" >&2
        rm -f "$report"
        echo "CMake's report above names no build folder for the preset $preset." >&2
        exit 1
    fi
    mv "$report" "$folder/configure.log"
    echo "Configured ${folder#"$repo_root"/} (CMake's report: ${folder#"$repo_root"/}/configure.log)"
    printf -v "$folder_variable" '%s' "$folder"
}

# Builds what the given build preset names, on every core.
build_preset() {
    (cd "$repo_root" && cmake --build --preset "$1" --parallel "$(nproc)")
}

# Both: configures the preset and builds it, and puts its folder into the named variable.
# Usage: build_project FOLDER_VARIABLE PRESET [CMAKE_OPTIONS...]
build_project() {
    configure_preset "$@"
    build_preset "$2"
}

# Runs the tests of the given test preset of CMakePresets.json, on every core.
test_project() {
    (cd "$repo_root" && ctest --preset "$1" --parallel "$(nproc)")
}

# Whether there is a screen for the window: X11, Wayland, or a platform chosen for Qt by hand.
have_display() {
    [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]
}

# Outside a desktop session (su, ssh, a bare X server, CI) there is no XDG_RUNTIME_DIR, and every
# Qt program warns that it makes one itself; this makes the same folder Qt would, without the
# warning.
provide_runtime_dir() {
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        local runtime_dir
        runtime_dir="${TMPDIR:-/tmp}/runtime-$(id -un)"
        # Only the folder itself is made, private from the start; its parent (TMPDIR, /tmp) is there.
        mkdir -m 0700 "$runtime_dir" 2>/dev/null || true
        if [ -d "$runtime_dir" ] && [ -O "$runtime_dir" ] \
            && [ "$(stat -c %a "$runtime_dir")" = 700 ]; then
            export XDG_RUNTIME_DIR=$runtime_dir
        fi
    fi
}

# Runs the program in place of this script.
exec_program() {
    provide_runtime_dir
    exec "$@"
}
