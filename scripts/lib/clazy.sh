# shellcheck shell=bash
# clazy, KDAB's analyser for Qt code, over the Qt sources, tests and benchmarks, with the checks of
# the committed .clazy-checks. Sourced after common.sh and checks.sh, not run; needs the build in
# build/test.
: "${repo_root:?clazy.sh is sourced after common.sh}"

# Several files at a time, each named as it starts, the findings printed once all are done; fails on
# any finding.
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
    # Read by clazy_one, which runs within this function.
    local clazy_checks
    clazy_checks=$(IFS=,; echo "${checks[*]}")

    # Every source of the build but the arithmetic's, as clang-tidy takes them.
    local sources=() listing
    listing=$(sources_in "$build_dir" '^(behaviour|window(/test_support)?|bench|tools)/[^/]+\.cpp$') || return 1
    [ -z "$listing" ] || mapfile -t sources <<<"$listing"
    check_each_source clazy clazy_findings clazy_one "${sources[@]}"
}

# The build is g++'s, whose -Wno-restrict clang does not know.
clazy_one() {
    cd "$repo_root" && clazy-standalone -p "$1" -checks="$clazy_checks" \
        --extra-arg=-Werror --extra-arg=-Wno-unknown-warning-option --extra-arg=-ferror-limit=0 \
        --header-filter="^$repo_root/(interest|behaviour|window|bench)/" "${2#"$repo_root"/}"
}

# Only findings: not the count of errors or the notes of system headers' own warnings.
clazy_findings() {
    grep -v -E '^[0-9]+ (warning|error)s? generated\.$' | sed '/^$/d' || true
}
