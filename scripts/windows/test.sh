#!/bin/bash
# Tests the Windows build under wine, each step in a private wine prefix and X server: the unit and
# widget tests, cross-built against the same Windows Qt, then the program that scripts/windows/build.sh
# put into build/windows/dist driven as a user would, and its MSI installed, run and uninstalled.
# Last it prints the program's start-up time and memory under wine beside those of a bare window,
# as figures that pass or fail nothing. Run scripts/windows/build.sh first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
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
build_dir=$repo_root/build/windows/tests
# The emulator runs each test program whole under wine; a build starts no wine.
build_project "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt_prefix" \
    -DBUILD_TESTING=ON -DZINS_WITH_SYSTEM_TESTS=OFF -DZINS_WITH_BENCHMARKS=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$repo_root/tests/windows/wine_run.py"

cd "$repo_root"
echo "Unit and widget tests under wine"
/usr/bin/python3 -B -m tests.windows.run_tests "$build_dir"
echo "The program under wine"
/usr/bin/python3 -B -m tests.windows.end_to_end_test "$exe"
echo "The MSI under wine"
/usr/bin/python3 -B -m tests.windows.installer_test "$msi" "$exe"
echo "Start-up and memory under wine"
/usr/bin/python3 -B bench/windows_startup.py "${ZINS_WINDOWS_STARTUP_RUNS:-5}" "$exe" \
    "$build_dir/bare_window.exe"
