#!/bin/bash
# Builds a static Qt 6.8 for 64-bit Windows from Debian 13's own Qt source, with Debian's patches,
# cross-compiled with its mingw-w64: only Core, Gui, Widgets, Test and the windows platform.
# Debian's own Qt of the same version serves as the host tools (moc, rcc, uic).
# The result is kept outside the source tree, in a folder keyed by the Qt version and the options
# ($ZINS_WINDOWS_CACHE, by default /var/cache/zinsberechnung-windows, or ~/.cache/... for a user
# who cannot write there), so each machine builds it once. Progress goes to stderr; the last line
# on stdout is the Qt prefix to build against.
set -euo pipefail
# shellcheck source=../lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"
# shellcheck source=toolchain.sh
source "$repo_root/scripts/windows/toolchain.sh"

require_windows_release

say() { echo "build_qt: $*" >&2; }

# shellcheck source=/dev/null
. /etc/os-release
codename=${VERSION_CODENAME:?/etc/os-release names no release}

# The Windows Qt must be the version of the host tools, so it is built from the source of the
# installed Debian Qt.
debian_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null) || {
    say "qt6-base-dev-tools is not installed; scripts/windows/build.sh installs what is needed"
    exit 1
}
qt_version=${debian_version%%+*}
qt_version=${qt_version%%-*}
toolchain=$repo_root/cmake/mingw-w64-x86_64.cmake

# Everything else is off: no OpenGL (the window paints with the raster engine), no network, SQL,
# printing, XML or D-Bus; no ICU (Windows' own locale API gives the regional settings); Qt's
# bundled zlib, libpng and PCRE2, since Debian has no mingw builds of them.
# -optimize-size and -gc-binaries (and -static linking of the program) keep the exe small.
# -unity-build compiles Qt's sources in batches of files, in fewer steps and less CPU time.
# The canvas and style sheets stay, though the program uses neither: the Windows 11 style draws
# shadows with QGraphicsDropShadowEffect and reads the application's style sheet.
options=(
    -xplatform win32-g++ -static -release -optimize-size -gc-binaries -static-runtime -unity-build
    -nomake examples -nomake tests
    -qt-zlib -qt-libpng -qt-pcre -no-opengl -no-dbus -no-icu -no-glib -no-zstd
    -no-feature-freetype -no-fontconfig -no-libjpeg -no-feature-gif -no-feature-ico -no-feature-sql
    -no-feature-network -no-feature-printsupport -no-feature-concurrent -no-feature-xml
    # The +dfsg tarball leaves out wintab, which tablet input needs.
    -no-feature-tabletevent
    # The Direct2D platform plugin: the program uses the windows one.
    -no-feature-direct2d1_1
    # HarfBuzz shapes complex scripts; the program's texts are German and its numbers Latin digits,
    # which Qt lays out without it.
    -no-feature-harfbuzz
    # DirectWrite, the default font engine, stays: Qt does not build without it
    # (docs/platform_workarounds.md).
    # Widgets, dialogs and file formats the program does not show or read.
    -no-feature-mdiarea -no-feature-calendarwidget -no-feature-dockwidget -no-feature-colordialog
    -no-feature-fontdialog -no-feature-filedialog -no-feature-wizard -no-feature-textodfwriter
    -no-feature-textmarkdownreader -no-feature-textmarkdownwriter -no-feature-movie
    -no-feature-imageformat_ppm -no-feature-imageformat_xbm
    -no-feature-imageformat_bmp -no-feature-pdf -no-feature-undoview -no-feature-sessionmanager
    -no-feature-systemtrayicon -no-feature-lcdnumber -no-feature-dial -no-feature-splashscreen
    -no-feature-fscompleter -no-feature-keysequenceedit -no-feature-datetimeedit
    # (Item views stay: the Windows Vista style does not compile without them.)
)
host_options=(-qt-host-path /usr -- -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion 2>/dev/null) || {
    say "x86_64-w64-mingw32-g++-posix is missing (package g++-mingw-w64-x86-64-posix)"
    exit 1
}
# The toolchain file counts by its content, not its path, so that every checkout on the machine, and
# a fresh system with this machine's cache bound into it, shares one build.
key=$(printf '%s\n' "$debian_version" "$compiler_version" "${options[@]}" \
    "${host_options[@]/#-DCMAKE_TOOLCHAIN_FILE=*/-DCMAKE_TOOLCHAIN_FILE}" \
    | cat - "$toolchain" | sha256sum | cut -c1-12)

cache_root=${ZINS_WINDOWS_CACHE:-}
if [ -z "$cache_root" ]; then
    cache_root=/var/cache/zinsberechnung-windows
    if ! mkdir -p "$cache_root" 2>/dev/null || [ ! -w "$cache_root" ]; then
        cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/zinsberechnung-windows
    fi
fi
mkdir -p "$cache_root"
prefix=$cache_root/qt-$qt_version-$key
work=$cache_root/build-$qt_version-$key

# Two builds at once (two checkouts, the build and the tests) wait for each other, not collide.
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    say "Qt $qt_version for Windows is there: $prefix"
    echo "$prefix"
    exit 0
fi

started=$SECONDS
step_started=$SECONDS
step() {
    say "$1 ($((SECONDS - step_started)) s for the step before, $((SECONDS - started)) s in all)"
    step_started=$SECONDS
}

rm -rf --one-file-system "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.list.d"

step "Qt $qt_version for Windows is not built yet; fetching Debian's source qt6-base $debian_version"
# The deb-src twins of this release's own entries (main mirror, updates, security), in private apt
# lists: the system's are left as they are.
sources=$work/apt/sources.list
: >"$sources"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v release="$codename" '$1 == "deb" {
            for (i = 2; i <= NF && $i ~ /^\[/; i++) while ($i !~ /\]$/) i++
            if ($(i + 1) ~ "^" release "(-updates|-security)?$") { sub(/^deb /, "deb-src "); print }
        }' "$file" >>"$sources"
done
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # One stanza a paragraph; those for this release, as Types: deb-src.
    awk -v release="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
        /(^|\n)Types:[^\n]*deb/ {
            n = split($0, lines, "\n"); ours = 0
            for (i = 1; i <= n; i++) if (lines[i] ~ "^Suites:.*[ \t]" release "(-updates|-security)?([ \t]|$)") ours = 1
            if (ours) { sub(/Types:[^\n]*/, "Types: deb-src"); print }
        }' "$file" >"$work/apt/sources.list.d/${file##*/}"
done
apt_options=(-o Dir::Etc::SourceList="$sources" -o Dir::Etc::SourceParts="$work/apt/sources.list.d"
    -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache"
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o Debug::NoLocking=1)
apt-get "${apt_options[@]}" update -q >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    say "could not read the source lists of $codename"
    exit 1
}
(cd "$work" && apt-get "${apt_options[@]}" source --download-only -q "qt6-base=$debian_version" \
    >>"$work/apt.log" 2>&1) || {
    cat "$work/apt.log" >&2
    say "could not download the source qt6-base $debian_version"
    exit 1
}

step "Unpacking it with Debian's patches"
# apt-get checked the files against the release's signed lists; dpkg-source applies the patches.
dpkg-source --no-check -x "$work"/qt6-base_*.dsc "$work/source" >"$work/unpack.log" 2>&1 || {
    cat "$work/unpack.log" >&2
    exit 1
}
rm -f "$work"/qt6-base_*

step "Configuring Qt $qt_version (the report: $work/build/configure.log)"
mkdir -p "$work/build"
(cd "$work/build" && "$work/source/configure" -prefix "$prefix" "${options[@]}" "${host_options[@]}" \
    >configure.log 2>&1) || {
    tail -n 60 "$work/build/configure.log" >&2
    say "configuring Qt failed; the whole report is $work/build/configure.log"
    exit 1
}

step "Building Qt on $(nproc) cores"
# Ninja's [finished/all] lines, every tenth part of the steps on stderr; the whole output in build.log.
# A shell loop, not awk: mawk, Debian's default, holds its input until a block is full.
show_progress() {
    local line finished all shown=0
    while IFS= read -r line; do
        [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
        finished=${BASH_REMATCH[1]}
        all=${BASH_REMATCH[2]}
        if ((finished * 10 >= (shown + 1) * all)); then
            shown=$((finished * 10 / all))
            say "  $finished/$all steps"
        fi
    done
}
if ! cmake --build "$work/build" --parallel "$(nproc)" 2>&1 | tee "$work/build/build.log" | show_progress; then
    grep -B2 -A20 -m3 -E "error:|FAILED:" "$work/build/build.log" >&2 || tail -n 40 "$work/build/build.log" >&2
    say "building Qt failed; the whole output is $work/build/build.log"
    exit 1
fi
# The count is for the report only: a log without Ninja's lines gives "?", not the end of the script.
steps=$(sed -nE 's/^\[[0-9]+\/([0-9]+)\].*/\1/p' "$work/build/build.log" | tail -n1)
steps=${steps:-?}

step "Installing into $prefix"
cmake --install "$work/build" >"$work/install.log" 2>&1 || {
    tail -n 40 "$work/install.log" >&2
    exit 1
}
printf 'Debian source qt6-base %s\nmingw-w64 g++ %s\n' "$debian_version" "$compiler_version" >"$prefix/.complete"
printf '%s\n' "${options[@]}" >>"$prefix/.complete"
rm -rf --one-file-system "$work"
step "Qt $qt_version for Windows built: $steps steps on $(nproc) cores, $(du -sm "$prefix" | cut -f1) MB in $prefix"
echo "$prefix"
