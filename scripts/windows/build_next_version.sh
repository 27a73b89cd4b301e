#!/bin/bash
# For the installer's upgrade test: builds the Windows files once more, in a copy of the sources at
# DEST/src, at the next patch version (a version for the tests only, with its changelog entry in the
# copy alone), signed with a throwaway certificate made here, DEST/cert/cert.pem, through the same
# scripts/windows/build.sh a maintainer signs with. The files land in DEST/src/build/windows/dist.
# Usage: build_next_version.sh DEST
set -euo pipefail
# shellcheck source=../lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"

if [ $# -ne 1 ]; then
    echo "usage: ${0##*/} DEST" >&2
    exit 2
fi
dest=$1
src=$dest/src
cert=$dest/cert
mkdir -p "$src" "$cert"

# The sources as they are, uncommitted changes included, but no build folder; mtimes kept, so a
# second run rebuilds only what changed. The checkout may be another user's (root testing a user's clone).
(cd "$repo_root" && git -c safe.directory="$repo_root" ls-files -z --cached --others --exclude-standard) \
    | (cd "$repo_root" && tar --null -T - -cf - --ignore-failed-read) | tar -C "$src" -xf -

version=$(sed -n 's/^project(zinsberechnung VERSION \([0-9]*\.[0-9]*\.[0-9]*\) .*/\1/p' "$repo_root/CMakeLists.txt")
if [ -z "$version" ]; then
    echo "${0##*/}: found no project version in CMakeLists.txt" >&2
    exit 1
fi
next=${version%.*}.$((${version##*.} + 1))
sed -i "s/^project(zinsberechnung VERSION $version /project(zinsberechnung VERSION $next /" "$src/CMakeLists.txt"
maintainer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p;T;q' "$repo_root/debian/changelog")
{
    printf 'zinsberechnung (%s) unstable; urgency=medium\n\n  * Nur für die Tests des Installers.\n\n' "$next"
    printf ' -- %s  %s\n\n' "$maintainer" "$(date -R -d @"$(dpkg-parsechangelog -l "$repo_root/debian/changelog" -S Timestamp)")"
    cat "$repo_root/debian/changelog"
} >"$src/debian/changelog"

# A new certificate for code signing each time, valid a day, and its password in a file as a
# maintainer keeps it.
rm -f -- "$cert"/*
(
    umask 077
    head -c 24 /dev/urandom | base64 >"$cert/password"
    openssl req -x509 -newkey rsa:2048 -sha256 -days 1 -nodes -subj "/CN=Zinsberechnung Test/O=Nur zum Testen" \
        -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
        -keyout "$cert/key.pem" -out "$cert/cert.pem" 2>/dev/null
    openssl pkcs12 -export -inkey "$cert/key.pem" -in "$cert/cert.pem" -passout "file:$cert/password" \
        -out "$cert/cert.p12"
)

ZINS_WINDOWS_SIGN_PKCS12=$cert/cert.p12 ZINS_WINDOWS_SIGN_PASSWORD_FILE=$cert/password \
    "$src/scripts/windows/build.sh"
