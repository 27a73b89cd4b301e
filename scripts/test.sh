#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the main build with g++,
# then the unit and widget tests under sanitizers, the fuzzers for a bounded time, clang-tidy and clazy,
# and last the Windows build with its tests under wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/clazy.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/cross.sh"

ensure_packages "${program_packages[@]}" "${test_packages[@]}" "${check_packages[@]}" \
    "${windows_packages[@]}" "${windows_test_packages[@]}"
provide_runtime_dir

# Qt for Windows takes the longest of all, on its own and needing nothing of the stages before the
# Windows one: it builds from the start, at low priority, on the cores the other stages leave idle
# (waiting for a window, an X server, wine). Its progress goes to a log of its own.
windows_qt_log=$repo_root/build/windows/qt.log
mkdir -p "${windows_qt_log%/*}"
# In a process group of its own, so that stopping the group stops all it started, but in the
# script's own session: the scheduler weighs each session as one (autogroups), so a build in a
# session of its own would take half the cores however nice it is.
set -m
nice -n 19 "$repo_root/scripts/windows/build_qt.sh" </dev/null >/dev/null 2>"$windows_qt_log" &
windows_qt_pid=$!
set +m
# However the script ends, the build ends with it.
stop_windows_qt() {
    kill -TERM -- "-$windows_qt_pid" 2>/dev/null || true
}
exit_actions+=(stop_windows_qt)
echo "Qt for Windows builds beside the other stages; its progress: ${windows_qt_log#"$repo_root"/}"

stage "Main build (g++, Release) and every test"
build_dir="$repo_root/build/test"
# Tests and benchmarks asked for by name: a missing package of theirs fails the build.
build_project "$build_dir" -DBUILD_TESTING=ON -DZINS_WITH_BENCHMARKS=ON
(cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)")

stage "Unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang++)"
run_sanitized_tests

stage "The arithmetic and the behaviour cross-built and tested under qemu-user (${cross_triplets[*]})"
run_cross_architecture_tests

stage "Fuzzing (libFuzzer, 30 s per target)"
run_fuzzers 30

stage "clang-tidy (warnings are errors)"
run_clang_tidy

stage "clazy (warnings are errors)"
run_clazy

stage "Windows build and tests under wine"
windows_started=$SECONDS
if ! wait "$windows_qt_pid"; then
    cat "$windows_qt_log"
    echo "Qt for Windows did not build; its progress is above." >&2
    exit 1
fi
tail -n 1 "$windows_qt_log"
"$repo_root/scripts/windows/build.sh"
"$repo_root/scripts/windows/test.sh"
echo "The Windows build and its tests under wine took $((SECONDS - windows_started)) s."

stage "All tests and checks passed"
