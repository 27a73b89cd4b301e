# clazy, KDAB's analyser for Qt code, over the Qt sources, tests and benchmarks, with the checks of
# the committed .clazy-checks. Sourced after common.sh and checks.sh, not run; needs the build in
# build/test.

# Prints "clazy: N/M FILE" before each file and then only its findings; fails on any finding.
run_clazy() {
    local build_dir=$repo_root/build/test checks=() line check reason
    while read -r line; do
        line=${line%%#*}
        [ -n "${line// /}" ] || continue
        read -r check reason <<<"$line"
        if [[ $check == no-* && -z $reason ]]; then
            echo "clazy: .clazy-checks turns off $check without saying why" >&2
            return 1
        fi
        checks+=("$check")
    done <"$repo_root/.clazy-checks"
    local joined
    joined=$(IFS=,; echo "${checks[*]}")

    # Every source of the window and the benchmarks that the build compiles, as clang-tidy takes them.
    local sources=() entry
    while IFS= read -r entry; do
        sources+=("${entry#*$'\t'"$repo_root"/}")
    done < <(sources_in "$build_dir" '^(window|bench|tools)/[^/]+\.cpp$')
    local index=0 failed=0 output
    for source in "${sources[@]}"; do
        index=$((index + 1))
        echo "clazy: $index/${#sources[@]} $source"
        # The build is g++'s, whose -Wno-restrict clang does not know.
        if ! output=$(cd "$repo_root" && clazy-standalone -p "$build_dir" -checks="$joined" \
                --extra-arg=-Werror --extra-arg=-Wno-unknown-warning-option --extra-arg=-ferror-limit=0 \
                --header-filter="^$repo_root/(interest|window|bench)/" "$source" 2>&1); then
            failed=1
        fi
        # Only findings: not the count of errors or the notes of system headers' own warnings.
        grep -v -E '^[0-9]+ (warning|error)s? generated\.$' <<<"$output" | sed '/^$/d' || true
    done
    return "$failed"
}
