#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: shellcheck and pyflakes on the
# scripts and the docs' links, the main build with g++, then the unit and widget tests under
# sanitizers, the cross-architecture tests, the fuzzers for a bounded time, clang-tidy and clazy, and
# last, on Debian 13, the Windows build with its tests under wine.
#
# ZINS_SKIP_STAGES (blank-separated, of the names in skippable_stages below) leaves stages to another
# release; scripts/fresh_debian.sh uses it so that no check runs twice in one CI run.
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
# shellcheck source=lib/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"
# shellcheck source=lib/clazy.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/clazy.sh"
# shellcheck source=lib/cross.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/cross.sh"
# shellcheck source=lib/script_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/script_checks.sh"
# shellcheck source=windows/toolchain.sh
source "$(dirname "${BASH_SOURCE[0]}")/windows/toolchain.sh"

# The stages that ZINS_SKIP_STAGES may name, in the order they run; the main build always runs.
skippable_stages=(scripts sanitizers cross fuzzing clang-tidy clazy windows)
read -r -a skipped <<<"${ZINS_SKIP_STAGES:-}"
for name in "${skipped[@]}"; do
    if [[ " ${skippable_stages[*]} " != *" $name "* ]]; then
        echo "ZINS_SKIP_STAGES names '$name', which is no stage that can be skipped" \
            "(${skippable_stages[*]})." >&2
        exit 2
    fi
done
if [[ " ${skipped[*]} " == *" fuzzing "* && " ${skipped[*]} " != *" clang-tidy "* ]]; then
    echo "ZINS_SKIP_STAGES: clang-tidy reads the fuzz targets' build, so skipping fuzzing needs clang-tidy skipped too." >&2
    exit 2
fi
# Whether the stage runs here; the reason it does not, on the stage's heading.
skip_reason=
runs_here() {
    skip_reason=
    if [[ " ${skipped[*]} " == *" $1 "* ]]; then
        skip_reason="left to another release (ZINS_SKIP_STAGES)"
    elif [ "$1" = windows ] && ! windows_builds_here; then
        skip_reason="this release builds no Windows files. $windows_elsewhere_message"
    fi
    [ -z "$skip_reason" ]
}
not_run() {
    echo "Not run here: $skip_reason"
}

packages=("${program_packages[@]}" "${test_packages[@]}" "${check_packages[@]}")
if kwin_tested_here; then
    packages+=("${kwin_test_packages[@]}")
fi
if runs_here cross; then
    packages+=("${cross_packages[@]}")
fi
if runs_here windows; then
    packages+=("${windows_packages[@]}" "${windows_test_packages[@]}")
fi
ensure_packages "${packages[@]}"
provide_runtime_dir

# Qt for Windows takes the longest of all, on its own and needing nothing of the stages before the
# Windows one: it builds from the start, at low priority, on the cores the other stages leave idle
# (waiting for a window, an X server, wine). Its progress goes to a log of its own.
windows_qt_pid=
if runs_here windows; then
    windows_qt_log=$repo_root/build/windows/qt.log
    mkdir -p "${windows_qt_log%/*}"
    # In a process group of its own, so that stopping the group stops all it started, but in the
    # script's own session: the scheduler weighs each session as one (autogroups), so a build in a
    # session of its own would take half the cores however nice it is.
    set -m
    nice -n 19 "$repo_root/scripts/windows/build_qt.sh" </dev/null >/dev/null 2>"$windows_qt_log" &
    windows_qt_pid=$!
    set +m
    echo "Qt for Windows builds beside the other stages; its progress: ${windows_qt_log#"$repo_root"/}"
fi
# However the script ends, the build ends with it: its group, while it is still running and so still ours
# (once waited for, windows_qt_pid is cleared).
stop_windows_qt() {
    if [ -n "$windows_qt_pid" ] && [[ " $(jobs -rp | tr '\n' ' ') " == *" $windows_qt_pid "* ]]; then
        kill -TERM -- "-$windows_qt_pid" 2>/dev/null || true
    fi
}
exit_actions+=(stop_windows_qt)

stage "shellcheck and pyflakes on the scripts, and the docs' links (findings are errors)"
if runs_here scripts; then run_script_checks; else not_run; fi

stage "Main build (g++, Release) and every test"
# Tests and benchmarks asked for by name: a missing package of theirs fails the build.
declare build_dir
build_project build_dir test
test_project test

stage "Unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang++)"
if runs_here sanitizers; then run_sanitized_tests; else not_run; fi

stage "The arithmetic and the behaviour cross-built and tested under qemu-user, one architecture a preset"
if runs_here cross; then run_cross_architecture_tests; else not_run; fi

stage "Fuzzing (libFuzzer, 30 s per target)"
if runs_here fuzzing; then run_fuzzers 30; else not_run; fi

stage "clang-tidy (warnings are errors)"
if runs_here clang-tidy; then run_clang_tidy; else not_run; fi

stage "clazy (warnings are errors)"
if runs_here clazy; then run_clazy; else not_run; fi

stage "Windows build and tests under wine"
if runs_here windows; then
    windows_started=$SECONDS
    qt_built=0
    wait "$windows_qt_pid" || qt_built=$?
    windows_qt_pid=
    if [ "$qt_built" -ne 0 ]; then
        cat "$windows_qt_log"
        echo "Qt for Windows did not build; its progress is above." >&2
        exit 1
    fi
    tail -n 1 "$windows_qt_log"
    "$repo_root/scripts/windows/build.sh"
    "$repo_root/scripts/windows/test.sh"
    echo "The Windows build and its tests under wine took $((SECONDS - windows_started)) s."
else
    not_run
fi

stage "All tests and checks passed"
if [ ${#skipped[@]} -ne 0 ]; then
    echo "(but for those left to another release: ${skipped[*]})"
fi
