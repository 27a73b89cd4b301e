#!/bin/bash
# Tests the Windows build, under wine each step in a private wine prefix and X server: the exe's
# resources and manifest and the downloads' SHA256SUMS; build.sh's refusal of signing files it cannot
# read; the unit and widget tests, cross-built against the same Windows Qt; the program that
# scripts/windows/build.sh put into build/windows/dist driven as a user would, at 100, 150 and 200 %
# (its screenshots into build/windows/screenshots); what a screen reader gets of it through UI
# Automation, read by the project's own client (tests/windows/uia_client, cross-built here); a signed
# build at the next version, in a copy, and its signatures; and the MSI, its summary in German,
# installed, run, upgraded to that version, refused as a downgrade and uninstalled.
# Last it prints the program's start-up time and memory under wine beside those of a bare window,
# as figures that pass or fail nothing. Run scripts/windows/build.sh first.
set -euo pipefail
# shellcheck source=../lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
# shellcheck source=toolchain.sh
source "$repo_root/scripts/windows/toolchain.sh"

require_windows_release
ensure_packages "${program_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}" "${windows_test_packages[@]}"
provide_runtime_dir

dist_dir=$repo_root/build/windows/dist
exe=$dist_dir/zinsberechnung.exe
msi=$(find "$dist_dir" -maxdepth 1 -name 'zinsberechnung*.msi' -print -quit 2>/dev/null)
if [ ! -f "$exe" ] || [ -z "$msi" ]; then
    echo "${0##*/}: build/windows/dist holds no zinsberechnung.exe and MSI; scripts/windows/build.sh builds them." >&2
    exit 1
fi

qt_prefix=$("$repo_root/scripts/windows/build_qt.sh")
# The preset's emulator runs each test program whole under wine; a build starts no wine.
declare build_dir
build_project build_dir windows-tests -DCMAKE_PREFIX_PATH="$qt_prefix"

cd "$repo_root"
echo "The exe's resources and manifest"
/usr/bin/python3 -B -m tests.windows.resources_test "$exe"
echo "The downloads' checksums"
# --strict: a malformed line fails too; and it must name each download.
(cd "$dist_dir" && sha256sum --strict -c SHA256SUMS \
    && for file in zinsberechnung.exe "${msi##*/}" "$(basename "${msi%.msi}").zip"; do
        grep -q "  $file\$" SHA256SUMS || { echo "SHA256SUMS lacks $file" >&2; exit 1; }
    done)
echo "build.sh's refusal of signing files it cannot use"
/usr/bin/python3 -B -m tests.windows.signing_files_test "$repo_root/scripts/windows/build.sh"
echo "Unit and widget tests under wine"
/usr/bin/python3 -B -m tests.windows.run_tests "$build_dir"
echo "The program under wine, at 100, 150 and 200 %"
/usr/bin/python3 -B -m tests.windows.end_to_end_test "$exe" "$repo_root/build/windows/screenshots"
echo "What a screen reader gets through UI Automation under wine"
uia_client=$repo_root/build/windows/uia_client.exe
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror -municode -static -s -o "$uia_client" \
    tests/windows/uia_client/uia_client.cpp -lole32 -loleaut32 -luuid
/usr/bin/python3 -B -m tests.windows.ui_automation_test "$uia_client" "$exe"
echo "A signed build at the next version, in a copy"
next_dir=$repo_root/build/windows/next
"$repo_root/scripts/windows/build_next_version.sh" "$next_dir"
next_dist=$next_dir/src/build/windows/dist
next_msi=$(find "$next_dist" -maxdepth 1 -name 'zinsberechnung*.msi' -print -quit)
(cd "$next_dist" && sha256sum --strict --quiet -c SHA256SUMS)
/usr/bin/python3 -B -m tests.windows.signature_test "$next_dist" "$next_dir/cert/cert.pem"
echo "The MSI under wine: install, upgrade to the signed build, refused downgrade, uninstall"
/usr/bin/python3 -B -m tests.windows.installer_test "$msi" "$exe" "$next_msi" "$next_dist/zinsberechnung.exe"
echo "Start-up and memory under wine"
/usr/bin/python3 -B bench/windows_startup.py "${ZINS_WINDOWS_STARTUP_RUNS:-5}" "$exe" \
    "$build_dir/bare_window.exe"
