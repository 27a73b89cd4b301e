# shellcheck shell=bash
# The checks of what is not C++: Debian's shellcheck on every shell script, pyflakes on every Python
# file, and the Markdown files' links. Sourced after common.sh, not run.
: "${repo_root:?script_checks.sh is sourced after common.sh}"

# The repository's files, one a line, relative to its folder: git's tracked ones and those it would
# track (not ignored), so a new file is checked before its first commit; every file but the build
# folders' outside a clone.
project_files() {
    if git -C "$repo_root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$repo_root" ls-files --cached --others --exclude-standard
    else
        (cd "$repo_root" && find . -path ./build -prune -o -type f -print | sed 's|^\./||')
    fi
}

# The files of the given kind, one a line: by their ending, or by the first line of one without it
# (the hooks, .ci/run, the autopkgtest). Usage: files_of_kind ENDING SHEBANG_REGEX
files_of_kind() {
    local ending=$1 shebang=$2 file first
    while IFS= read -r file; do
        [ -f "$repo_root/$file" ] || continue  # deleted but not yet committed
        if [[ $file == *"$ending" ]]; then
            echo "$file"
        elif [[ ${file##*/} != *.* ]]; then
            IFS= read -r first <"$repo_root/$file" || true
            if [[ $first =~ $shebang ]]; then
                echo "$file"
            fi
        fi
    done < <(project_files)
}

# Debian's shellcheck on every shell script, at warning level and above; .shellcheckrc lets it
# follow the libraries the scripts source. A check turned off is turned off on its line, with why.
run_shellcheck() {
    local scripts=()
    mapfile -t scripts < <(files_of_kind .sh '^#!.*[/ ](ba)?sh( |$)')
    (cd "$repo_root" && shellcheck --severity=warning --color=never "${scripts[@]}") || return 1
    echo "shellcheck $(shellcheck --version | sed -n 's/^version: //p'): no findings in ${#scripts[@]} scripts"
}

# pyflakes on every Python file: names unused, undefined or shadowed.
run_pyflakes() {
    local programs=()
    mapfile -t programs < <(files_of_kind .py '^#!.*python3?( |$)')
    (cd "$repo_root" && pyflakes3 "${programs[@]}") || return 1
    echo "pyflakes $(pyflakes3 --version | sed 's/ .*//'): no findings in ${#programs[@]} Python files"
}

# Every relative link of the Markdown files leads somewhere, and docs/layout.md names every folder.
run_link_check() {
    /usr/bin/python3 "$repo_root/scripts/libexec/check_links.py" "$repo_root"
}

# All three, each to its end, so that one run shows every finding; fails if one found any.
run_script_checks() {
    local check failed=()
    for check in shellcheck pyflakes link_check; do
        "run_$check" || failed+=("$check")
    done
    if [ ${#failed[@]} -ne 0 ]; then
        echo "Findings above, of: ${failed[*]}." >&2
        return 1
    fi
}
