# Where the Windows files are built: Debian 13, with its Qt 6.8, mingw-w64 and wine 10. Sourced, not run.
windows_release=trixie
windows_elsewhere="the Windows files are built on Debian 13 (trixie) with its Qt 6.8: run scripts/windows/build.sh there"
windows_builds_here() {
    [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" = "$windows_release" ]
}
