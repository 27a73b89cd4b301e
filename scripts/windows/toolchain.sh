# shellcheck shell=bash
# The one toolchain the Windows files are built and tested with: Debian 13's own Qt 6.8 (its source
# for the Windows Qt, its host tools), mingw-w64 with GCC 14 and wine 10. Other releases build and
# test no Windows files. Sourced, not run: scripts/test.sh asks the same question.

# Where the Windows files come from, in one line, for a release that does not build them.
windows_elsewhere_message="The Windows files (exe, MSI, zip) are built and tested on Debian 13 (trixie) only,"
windows_elsewhere_message+=" from its own Qt 6.8: run scripts/windows/build.sh, then scripts/windows/test.sh, there."

# Whether this system is the one that builds them: Debian 13, as /etc/os-release names it.
windows_builds_here() {
    local release
    # shellcheck source=/dev/null
    release=$(. /etc/os-release 2>/dev/null && echo "${ID:-}/${VERSION_CODENAME:-}") || return 1
    [ "$release" = debian/trixie ]
}

# Ends the script with the message above on any other release, before it installs or builds anything.
require_windows_release() {
    if ! windows_builds_here; then
        echo "${0##*/}: $windows_elsewhere_message" >&2
        exit 1
    fi
}
