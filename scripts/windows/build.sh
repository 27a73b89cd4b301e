#!/bin/bash
# Builds the Windows program: installs what is missing, builds Qt for Windows once per machine
# (scripts/windows/build_qt.sh), then cross-builds zinsberechnung.exe and packs the MSI installer
# and the zip into build/windows/dist/. Needs no wine and no Windows.
# With ZINS_WINDOWS_SIGN_PKCS12 (a PKCS#12 file) and ZINS_WINDOWS_SIGN_PASSWORD_FILE (a file holding its
# password) in the environment it signs the exe, then the MSI; ZINS_WINDOWS_SIGN_TIMESTAMP_URL names an
# RFC 3161 time-stamp server for the signatures. Without them nothing is signed. A certificate or
# password file that cannot be read, or one of the two without the other, stops it before it installs
# or builds anything, naming the variable and the file.
# Further arguments go to CMake's configure step of the program (e.g. -DZINS_HARDEN=OFF).
set -euo pipefail
# shellcheck source=../lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
# shellcheck source=toolchain.sh
source "$repo_root/scripts/windows/toolchain.sh"

# Checked here, since the build would meet a missing file only at its end, where ninja says no more
# than that no rule makes it.
check_signing_files() {
    local name file
    for name in ZINS_WINDOWS_SIGN_PKCS12 ZINS_WINDOWS_SIGN_PASSWORD_FILE; do
        file=${!name:-}
        [ -n "$file" ] || continue
        if [ ! -e "$file" ]; then
            echo "${0##*/}: $name names $file, which does not exist; nothing was built." >&2
            exit 1
        elif [ ! -f "$file" ] || [ ! -r "$file" ]; then
            echo "${0##*/}: $name names $file, which is no file this user can read; nothing was built." >&2
            exit 1
        fi
    done
    if [ -n "${ZINS_WINDOWS_SIGN_PKCS12:-}" ] && [ -z "${ZINS_WINDOWS_SIGN_PASSWORD_FILE:-}" ]; then
        echo "${0##*/}: ZINS_WINDOWS_SIGN_PKCS12 names $ZINS_WINDOWS_SIGN_PKCS12, but" \
            "ZINS_WINDOWS_SIGN_PASSWORD_FILE, the file with its password, is not set; nothing was built." >&2
        exit 1
    fi
    if [ -z "${ZINS_WINDOWS_SIGN_PKCS12:-}" ] && [ -n "${ZINS_WINDOWS_SIGN_PASSWORD_FILE:-}" ]; then
        echo "${0##*/}: ZINS_WINDOWS_SIGN_PASSWORD_FILE names $ZINS_WINDOWS_SIGN_PASSWORD_FILE, but" \
            "ZINS_WINDOWS_SIGN_PKCS12, the certificate it is the password of, is not set; nothing was built." >&2
        exit 1
    fi
}

require_windows_release
check_signing_files
ensure_packages "${program_packages[@]}" "${windows_packages[@]}"

started=$SECONDS
qt_prefix=$("$repo_root/scripts/windows/build_qt.sh")
qt_seconds=$((SECONDS - started))

dist_dir=$repo_root/build/windows/dist
configure_options=(-DCMAKE_PREFIX_PATH="$qt_prefix"
    -DZINS_WINDOWS_SIGN_PKCS12="${ZINS_WINDOWS_SIGN_PKCS12:-}"
    -DZINS_WINDOWS_SIGN_PASSWORD_FILE="${ZINS_WINDOWS_SIGN_PASSWORD_FILE:-}"
    -DZINS_WINDOWS_SIGN_TIMESTAMP_URL="${ZINS_WINDOWS_SIGN_TIMESTAMP_URL:-}" "$@")
declare build_dir
configure_preset build_dir windows "${configure_options[@]}"
# CMake keeps the folders of the Qt it found first: another Qt (other options) needs a fresh folder.
if ! grep -qF "Qt6_DIR:PATH=$qt_prefix/" "$build_dir/CMakeCache.txt"; then
    rm -rf --one-file-system "$build_dir"
    configure_preset build_dir windows "${configure_options[@]}"
fi
# The preset builds the target windows_dist: the exe, the MSI, the zip and their checksums.
build_preset windows

echo "The Windows program and its installers (Qt: $qt_seconds s, the rest: $((SECONDS - started - qt_seconds)) s):"
(cd "$dist_dir" && ls -l -- *.exe *.msi *.zip | awk '{ printf "    build/windows/dist/%s  %.1f MB\n", $NF, $5 / 1e6 }')
echo "    build/windows/dist/SHA256SUMS  (sha256sum -c SHA256SUMS checks the three)"
