#!/usr/bin/env bash
# Installs what is missing, builds the calculator and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

ensure_packages "${program_packages[@]}"
build_dir="$repo_root/build/app"
echo "Building the calculator in ${build_dir#"$repo_root"/} ..."
build_project "$build_dir" -DZINS_WITH_TESTS=OFF -DZINS_WITH_BENCHMARKS=OFF >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found (DISPLAY is not set): the calculator needs a graphical desktop." >&2
    exit 1
fi
exec "$build_dir/window/zinsberechnung"
