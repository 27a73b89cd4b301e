# The checks that scripts/test.sh runs beside the main tests: sanitizers, fuzzing, clang-tidy.
# Sourced after common.sh, not run.

# A heading that stands out in a long log, with the seconds since the script started.
stage() {
    printf '\n==== %s (at %d s) ====\n' "$*" "$SECONDS"
}

# Readable stack traces in sanitizer reports, and no carrying on after one.
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The unit tests that need no Qt, built with clang under AddressSanitizer and UBSan, run by ctest.
run_sanitized_tests() {
    local build_dir=$repo_root/build/sanitize
    build_project "$build_dir" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
        -DZINS_SANITIZE=address,undefined -DZINS_WITH_QT=OFF -DZINS_WITH_BENCHMARKS=OFF
    (cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)")
}

# Builds the libFuzzer targets, then runs each for the given seconds, side by side, on a copy
# of its committed seed corpus so the repository stays as it is. Fails on any crash, sanitizer
# report or broken invariant, and leaves the input that did it in the printed folder.
run_fuzzers() {
    local seconds=$1 build_dir=$repo_root/build/fuzz
    build_project "$build_dir" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZINS_WITH_QT=OFF -DZINS_WITH_TESTS=OFF -DZINS_WITH_BENCHMARKS=OFF -DZINS_WITH_FUZZERS=ON \
        -DZINS_SANITIZE=address,undefined
    local work target pids=() targets=(read_number amount_text)
    work=$(mktemp -d)
    for target in "${targets[@]}"; do
        mkdir -p "$work/$target/corpus" "$work/$target/found"
        cp "$repo_root/interest/fuzz/corpus/$target/"* "$work/$target/corpus/"
        "$build_dir/interest/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 \
            -print_final_stats=1 -artifact_prefix="$work/$target/found/" \
            "$work/$target/corpus" >"$work/$target/log" 2>&1 &
        pids+=($!)
    done
    local i failed=0
    for i in "${!targets[@]}"; do
        target=${targets[$i]}
        if wait "${pids[$i]}"; then
            echo "$target: $(grep -E '^Done [0-9]+ runs' "$work/$target/log")"
            grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
                "$work/$target/log" | sed 's/^/    /'
        else
            failed=1
            echo "$target FAILED; its log ends:"
            tail -n 60 "$work/$target/log"
            echo "The input that failed is in $work/$target/found/"
        fi
    done
    if [ "$failed" -ne 0 ]; then
        return 1
    fi
    rm -rf "$work"
}

# clang-tidy with the committed .clang-tidy over the project's own sources: those of the main
# build, and the fuzz targets, which only the fuzz build compiles.
run_clang_tidy() {
    local main_sources="$repo_root/(interest|window|bench)/[^/]+\.cpp$"
    local fuzz_sources="$repo_root/interest/fuzz/[^/]+\.cpp$"
    # The main build is g++'s, whose -Wno-restrict clang does not know.
    run-clang-tidy-14 -quiet -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option \
        -p "$repo_root/build/test" "$main_sources" 2>&1 | only_findings
    run-clang-tidy-14 -quiet -j "$(nproc)" -p "$repo_root/build/fuzz" "$fuzz_sources" 2>&1 \
        | only_findings
}

# run-clang-tidy colours its output whether or not it goes to a terminal, and echoes every
# command and the count of warnings it suppressed in system headers; only findings are kept.
only_findings() {
    sed -e 's/\x1b\[[0-9;]*m//g' -e '/^clang-tidy-14 /d' -e '/^[0-9]* warnings\{0,1\} generated\.$/d'
}
