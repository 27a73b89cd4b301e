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
"$repo_root/scripts/windows/build.sh"
"$repo_root/scripts/windows/test.sh"
echo "The Windows build and its tests under wine took $((SECONDS - windows_started)) s."

stage "All tests and checks passed"
