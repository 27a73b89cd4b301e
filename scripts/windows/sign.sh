#!/bin/bash
# Signs a Windows file (exe or MSI) with Authenticode: sign.sh PKCS12 PASSWORD-FILE IN OUT [TIME-STAMP-URL].
# The password stays in its file: osslsigncode reads it from there, so it is on no command line and in
# no log. Without TIME-STAMP-URL (or with an empty one) the signature carries no time stamp.
set -euo pipefail

if [ $# -ne 4 ] && [ $# -ne 5 ]; then
    echo "usage: ${0##*/} PKCS12 PASSWORD-FILE IN OUT [TIME-STAMP-URL]" >&2
    exit 2
fi
pkcs12=$1 password_file=$2 in=$3 out=$4 timestamp_url=${5:-}
for file in "$pkcs12" "$password_file" "$in"; do
    if [ ! -r "$file" ]; then
        echo "${0##*/}: cannot read $file" >&2
        exit 1
    fi
done
timestamp=()
if [ -n "$timestamp_url" ]; then
    timestamp=(-ts "$timestamp_url")
fi
# osslsigncode writes a new file; OUT never holds a half-signed one.
rm -f -- "$out.signing"
osslsigncode sign -pkcs12 "$pkcs12" -readpass "$password_file" -h sha256 -n Zinsberechnung \
    "${timestamp[@]}" -in "$in" -out "$out.signing" >/dev/null
mv -f -- "$out.signing" "$out"
echo "Signed ${out##*/}${timestamp_url:+, time-stamped by $timestamp_url}"
