# shellcheck shell=bash
# The checks that scripts/test.sh runs beside the main tests: sanitizers, fuzzing, clang-tidy.
# Sourced after common.sh, not run.
: "${repo_root:?checks.sh is sourced after common.sh}"

# A heading that stands out in a long log, with the seconds since the script started.
stage() {
    printf '\n==== %s (at %d s) ====\n' "$*" "$SECONDS"
}

# Readable stack traces in sanitizer reports, and no carrying on after one.
if command -v llvm-symbolizer >/dev/null; then
    ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
    export ASAN_SYMBOLIZER_PATH
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The checks' scratch folders, removed when the script ends, however it ends.
scratch_folders=()
remove_scratch_folders() {
    local folder
    for folder in "${scratch_folders[@]}"; do
        remove_tree "$folder"
    done
}
# What runs when the script ends, however it ends: the scratch folders' removal, and what the
# script adds (such as stopping work it left in the background).
exit_actions=(remove_scratch_folders)
run_exit_actions() {
    local action
    for action in "${exit_actions[@]}"; do
        "$action" || true
    done
}
trap run_exit_actions EXIT

# Makes a scratch folder and puts its path into the variable of the given name.
make_scratch_folder() {
    local made
    made=$(mktemp -d)
    scratch_folders+=("$made")
    printf -v "$1" '%s' "$made"
}

# The unit tests and the widget tests, built with clang under AddressSanitizer and UBSan, run by
# ctest: every GoogleTest case, whose names are Suite.Case. The tests of the real program and of
# the package run the main build's program, not a sanitized one, and are left to that build.
run_sanitized_tests() {
    local build_dir
    build_project build_dir sanitize
    test_project sanitize
}

# Builds the libFuzzer targets, then runs them side by side for the given seconds in rounds of a
# few seconds, each round going on from the corpus the last one grew, and prints the runs so far
# after each. They start from a copy of the committed seed corpus, so the repository stays as it
# is. Fails on any crash, sanitizer report or broken invariant, and leaves the input that did it in
# the printed folder of the build.
run_fuzzers() {
    local seconds=$1 round=5 build_dir
    build_project build_dir fuzz
    local work target i targets=(read_number amount_text) runs=() seeds=() found=$build_dir/found
    make_scratch_folder work
    remove_tree "$found"
    for i in "${!targets[@]}"; do
        target=${targets[$i]}
        mkdir -p "$work/$target/corpus" "$found/$target"
        cp "$repo_root/interest/fuzz/corpus/$target/"* "$work/$target/corpus/"
        runs[$i]=0
        seeds[$i]=$(find "$work/$target/corpus" -type f | wc -l)
    done
    local elapsed=0 pids failed=() progress
    while [ "$elapsed" -lt "$seconds" ]; do
        pids=()
        for target in "${targets[@]}"; do
            "$build_dir/interest/fuzz/${target}_fuzz" -max_total_time="$round" -timeout=10 \
                -print_final_stats=1 -artifact_prefix="$found/$target/" \
                "$work/$target/corpus" >"$work/$target/log" 2>&1 &
            pids+=($!)
        done
        progress=""
        for i in "${!targets[@]}"; do
            target=${targets[$i]}
            if ! wait "${pids[$i]}"; then
                failed+=("$target")
            fi
            runs[$i]=$((runs[i] + $(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log" \
                | grep -E '^[0-9]+$' || echo 0)))
            progress+=" $target ${runs[$i]} runs,"
        done
        elapsed=$((elapsed + round))
        echo "fuzzing $elapsed/$seconds s:${progress%,}"
        if [ ${#failed[@]} -ne 0 ]; then
            break
        fi
    done
    for target in "${failed[@]}"; do
        echo "$target FAILED; its log ends:"
        tail -n 60 "$work/$target/log"
        echo "The input that failed is in $found/$target/"
    done
    if [ ${#failed[@]} -ne 0 ]; then
        return 1
    fi
    for i in "${!targets[@]}"; do
        target=${targets[$i]}
        echo "${target}: ${runs[$i]} runs in $seconds s, corpus grown from ${seeds[$i]} to" \
            "$(find "$work/$target/corpus" -type f | wc -l) inputs"
    done
}

# Runs the function once for each entry, a tab-separated build folder and source file, as many at a
# time as there are cores, naming each file as it starts; once all are done, prints what each failed
# run wrote, through the filter. Fails if one failed.
# Usage: check_each_source TOOL FILTER FUNCTION ENTRY...
check_each_source() {
    local tool=$1 filter=$2 run=$3
    shift 3
    local logs entry number=0 total=$# any_failed=0 running=() ended i
    make_scratch_folder logs
    # Waits only for its own runs, by their ids (the script may have other work in the background),
    # polling: bash's wait -n forgets a job that ended while the script was elsewhere.
    for entry in "$@"; do
        number=$((number + 1))
        while [ ${#running[@]} -ge "$(nproc)" ]; do
            for i in "${!running[@]}"; do
                kill -0 "${running[$i]}" 2>/dev/null || unset 'running[i]'
            done
            [ ${#running[@]} -lt "$(nproc)" ] || sleep 0.1
        done
        echo "$tool $number/$total ${entry#*$'\t'"$repo_root"/}"
        ("$run" "${entry%%$'\t'*}" "${entry#*$'\t'}" >"$logs/$number.log" 2>&1 || touch "$logs/$number.failed") &
        running+=($!)
    done
    echo "$tool: all $total files started, waiting for the last ${#running[@]}"
    for ended in "${running[@]}"; do
        wait "$ended" || true
    done
    for number in $(seq 1 "$total"); do
        if [ -e "$logs/$number.failed" ]; then
            any_failed=1
            "$filter" <"$logs/$number.log"
        fi
    done
    if [ "$any_failed" -ne 0 ]; then
        echo "$tool found the faults above." >&2
        return 1
    fi
    echo "$tool: no findings in $total files"
}

# clang-tidy with the committed .clang-tidy over the project's own sources: those of the main
# build (build/test), and the fuzz targets, which only the fuzz build (build/fuzz, made by
# run_fuzzers) compiles.
run_clang_tidy() {
    local sources=() listing
    listing=$(sources_in "$repo_root/build/test" '^(interest|behaviour|window(/test_support)?|bench|tools)/[^/]+\.cpp$') || return 1
    [ -z "$listing" ] || mapfile -t sources <<<"$listing"
    listing=$(sources_in "$repo_root/build/fuzz" '^interest/fuzz/[^/]+\.cpp$') || {
        echo "clang-tidy also reads the fuzz targets: run_fuzzers builds them in build/fuzz" >&2
        return 1
    }
    [ -z "$listing" ] || mapfile -t -O "${#sources[@]}" sources <<<"$listing"
    check_each_source clang-tidy only_findings clang_tidy_one "${sources[@]}"
}

# The main build is g++'s, whose -Wno-restrict clang does not know.
clang_tidy_one() {
    clang-tidy --quiet -p "$1" --extra-arg=-Wno-unknown-warning-option "$2"
}

# Tab-separated build folder and source file of each compile command whose file, taken from the
# repository's folder, matches the regular expression.
sources_in() {
    /usr/bin/python3 "$repo_root/scripts/libexec/compile_sources.py" "$repo_root" "$@"
}

# clang-tidy counts the warnings it suppressed in system headers; only findings are kept.
only_findings() {
    sed -e '/^[0-9]* warnings\{0,1\} generated\.$/d' -e '/^Suppressed [0-9]* warnings/d' \
        -e '/^Use -header-filter=/d'
}
